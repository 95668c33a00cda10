// The private NUL-terminated copy of an 8-bit text.
#include "StringChar.h"

#include <cstring>

CStringChar::~CStringChar() {
    m_buff.Free();
}

void CStringChar::Set(const char* text) {
    if (!text)
        return;
    const std::size_t n = std::strlen(text) + 1;
    if (n > 0x7FFFFFFFu) { // a length that an int count cannot hold
        m_buff.Free();
        return;
    }
    m_buff.Resize(static_cast<int>(n));
    if (m_buff.m_pBuff)
        std::strncpy(m_buff.m_pBuff, text, n);
}
