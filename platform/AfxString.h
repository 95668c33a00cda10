// CString: the framework's 8-bit string. Text is UTF-8 on this platform (the active code page).
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

// Keeps text in one std::string and puts an int-based interface over it. Lengths and positions
// count bytes, so one UTF-8 character may take several. Construction, assignment, joining,
// comparing and searching take a null char pointer as empty text. Left, Right and Mid clamp their
// arguments, while GetAt and SetAt throw on a bad index. After writing through GetBuffer, call
// ReleaseBuffer so that the stored length matches the text again.
class CString {
public:
    CString() = default;
    CString(const char* text) : m_s(text ? text : "") {}
    // Copies exactly length bytes, NULs included, so a non-null text must have that many and
    // length must not be negative.
    CString(const char* text, int length)
        : m_s(text ? std::string(text, static_cast<size_t>(length)) : std::string()) {}
    CString(char ch, int repeat = 1) : m_s(static_cast<size_t>(repeat > 0 ? repeat : 0), ch) {}
    CString(std::string s) : m_s(std::move(s)) {}
    CString(std::string_view s) : m_s(s) {}

    operator const char*() const { return m_s.c_str(); }
    const char* GetString() const { return m_s.c_str(); }
    const std::string& str() const { return m_s; }

    int GetLength() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    char GetAt(int i) const { return m_s.at(static_cast<size_t>(i)); }
    void SetAt(int i, char ch) { m_s.at(static_cast<size_t>(i)) = ch; }

    CString& operator=(const char* text) {
        m_s = text ? text : "";
        return *this;
    }
    CString& operator+=(const CString& o) {
        m_s += o.m_s;
        return *this;
    }
    CString& operator+=(const char* text) {
        if (text)
            m_s += text;
        return *this;
    }
    CString& operator+=(char ch) {
        m_s += ch;
        return *this;
    }
    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
    friend CString operator+(const CString& a, const char* b) {
        return CString(a.m_s + (b ? b : ""));
    }
    friend CString operator+(const char* a, const CString& b) {
        return CString((a ? a : "") + b.m_s);
    }
    friend CString operator+(const CString& a, char b) { return CString(a.m_s + b); }
    friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
    friend bool operator==(const CString& a, const char* b) { return a.m_s == (b ? b : ""); }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
    friend bool operator<(const CString& a, const CString& b) { return a.m_s < b.m_s; }

    // Stops at the first NUL in either text, whereas operator== compares the full stored length.
    int Compare(const char* text) const { return std::strcmp(m_s.c_str(), text ? text : ""); }
    int Find(char ch, int start = 0) const { return Pos(m_s.find(ch, Start(start))); }
    // An empty or null sub is found at start itself: in "abc", start 3 gives 3 and start 4 gives
    // -1.
    int Find(const char* sub, int start = 0) const {
        return Pos(m_s.find(sub ? sub : "", Start(start)));
    }
    int ReverseFind(char ch) const { return Pos(m_s.rfind(ch)); }
    CString Left(int n) const { return CString(m_s.substr(0, Clamp(n))); }
    // Clamping n first keeps the subtraction from wrapping: for "abcde", 2 gives "de" and 9 gives
    // the whole text.
    CString Right(int n) const { return CString(m_s.substr(m_s.size() - Clamp(n))); }
    CString Mid(int first) const { return CString(m_s.substr(Clamp(first))); }
    CString Mid(int first, int n) const {
        return CString(m_s.substr(Clamp(first), static_cast<size_t>(n < 0 ? 0 : n)));
    }

    // printf-style formatting, as CString::Format.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        va_list args;
        va_start(args, format);
        FormatV(format, args);
        va_end(args);
    }
    void FormatV(const char* format, va_list args) {
        va_list copy;
        // Measuring uses up an argument list, so it runs on a copy and leaves args unread for the
        // second pass.
        va_copy(copy, args);
        int n = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        if (n < 0) {
            m_s.clear();
            return;
        }
        // The extra byte is for the NUL that vsnprintf writes: 42 under "%d" gives n = 2, a buffer
        // of 3 and a final length of 2.
        std::string out(static_cast<size_t>(n) + 1, '\0');
        std::vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<size_t>(n));
        // Replaced only now, because format or an argument may point into this string's own text.
        m_s = std::move(out);
    }

    // Writable buffer of at least minLength characters; ReleaseBuffer cuts at the first NUL.
    char* GetBuffer(int minLength) {
        // Never shrinks, and the added bytes are NULs, so a shorter text written from the start
        // still ends properly.
        if (minLength > GetLength())
            m_s.resize(static_cast<size_t>(minLength));
        return m_s.data();
    }
    void ReleaseBuffer(int newLength = -1) {
        if (newLength < 0)
            m_s.resize(std::strlen(m_s.c_str()));
        else
            m_s.resize(static_cast<size_t>(newLength));
    }

private:
    size_t Clamp(int n) const {
        if (n < 0)
            return 0;
        return static_cast<size_t>(n) > m_s.size() ? m_s.size() : static_cast<size_t>(n);
    }
    // A start past the end needs no clamp, since std::string::find then reports npos, which Pos
    // turns into -1.
    size_t Start(int start) const { return start < 0 ? 0 : static_cast<size_t>(start); }
    static int Pos(size_t p) { return p == std::string::npos ? -1 : static_cast<int>(p); }

    std::string m_s;
};
