// Text file access through the C library's buffered streams, in text mode.
#include "TextRW.h"

#include <sys/stat.h>

CTextRW::~CTextRW() {
    Close();
}

FILE* CTextRW::Open(const char* path, const char* mode) {
    Close();
    m_strPath = path ? path : "";
    if (!path)
        return nullptr;
    m_fp = std::fopen(path, mode);
    if (m_fp) {
        // A directory opens for reading on Linux but holds no text: treat it as unopenable.
        struct stat st;
        if (fstat(fileno(m_fp), &st) != 0 || S_ISDIR(st.st_mode)) {
            std::fclose(m_fp);
            m_fp = nullptr;
        }
    }
    return m_fp;
}

FILE* CTextRW::OpenWrite(const char* path) {
    return Open(path, "w");
}

void CTextRW::WriteString(const char* text) {
    if (m_fp && text)
        std::fputs(text, m_fp);
}

FILE* CTextRW::OpenRead(const char* path) {
    return Open(path, "r");
}

FILE* CTextRW::GetFile() {
    return m_fp;
}

int CTextRW::GetChar() {
    return m_fp ? std::fgetc(m_fp) : EOF;
}

void CTextRW::Close() {
    m_strPath.clear();
    if (m_fp) {
        std::fclose(m_fp);
        m_fp = nullptr;
    }
}
