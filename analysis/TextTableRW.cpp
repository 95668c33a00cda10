#include "TextTableRW.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr std::size_t kStreamBuffer = std::size_t(1) << 20;
}

CTextTableRW::~CTextTableRW() {
    // Closed here, while the stream buffer still exists (the base would close it later).
    Close();
}

FILE* CTextTableRW::OpenWrite(const char* path) {
    FILE* fp = CTextRW::OpenWrite(path);
    if (fp) {
        if (!m_buffer)
            m_buffer = std::make_unique<char[]>(kStreamBuffer);
        std::setvbuf(fp, m_buffer.get(), _IOFBF, kStreamBuffer);
    }
    return fp;
}

void CTextTableRW::WriteString(const char* text) {
    if (m_fp && text)
        fputs_unlocked(text, m_fp);
}

void CTextTableRW::WriteText(const char* text, std::size_t length) {
    if (m_fp)
        fwrite_unlocked(text, 1, length, m_fp);
}

bool CTextTableRW::HasError() const {
    return m_fp && ferror_unlocked(m_fp);
}

bool CTextTableRW::CloseChecked() {
    if (!m_fp)
        return false;
    FILE* fp = m_fp;
    m_fp = nullptr;
    m_strPath.clear();
    const bool written = !std::ferror(fp);
    const bool closed = std::fclose(fp) == 0;
    return written && closed;
}
