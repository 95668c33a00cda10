// A private NUL-terminated copy of an 8-bit text, for handing to C library conversions.
#pragma once

#include "MemBuffBase.h"

class CStringChar {
public:
    CMemBuffBase<char> m_buff; // the text with its NUL; empty before a text is set

    explicit CStringChar(const char* text = nullptr) { Set(text); }
    virtual ~CStringChar();

    // Copies text (ignored when null); an allocation failure leaves the text empty.
    void Set(const char* text);
    char* Get() { return m_buff.m_pBuff; }
};
