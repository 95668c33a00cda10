// Basic Win32 scalar types, handles and constants used by the program, on Linux.
#pragma once

#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = DWORD;
using LPCSTR = const char*;
using LPSTR = char*;
using LPCTSTR = const char*;
using LPTSTR = char*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

constexpr int MAX_PATH = 260;

// Red is in the lowest byte: RGB(0x11, 0x22, 0x33) is 0x332211. Masking keeps a component out of
// its neighbours, so 256 becomes 0.
constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr BYTE GetRValue(COLORREF c) {
    return static_cast<BYTE>(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c) {
    return static_cast<BYTE>((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c) {
    return static_cast<BYTE>((c >> 16) & 0xFF);
}

// Takes a pointer-sized value so that a WPARAM fits unconverted; bits above the low 32 are ignored
// here and in HIWORD.
constexpr WORD LOWORD(std::uintptr_t v) {
    return static_cast<WORD>(v & 0xFFFF);
}
constexpr WORD HIWORD(std::uintptr_t v) {
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
// hi is widened to DWORD before the shift, because a WORD would promote to signed int and 0x8000
// or more would reach the sign bit.
constexpr DWORD MAKELONG(WORD lo, WORD hi) {
    return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16);
}

struct POINT {
    LONG x = 0;
    LONG y = 0;
};
struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
};
struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;
using LPPOINT = POINT*;

using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LPVOID = void*;
using HRESULT = LONG;

constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) {
    return MAKELONG(lo, hi);
}
// The DWORD is zero-extended where LPARAM has 64 bits: two words of 0xFFFF give 4294967295 there,
// not -1.
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) {
    return static_cast<LPARAM>(MAKELONG(lo, hi));
}
// The cast to short restores the sign of a coordinate left of the origin: a low word of 0xFFFB
// reads as -5, not 65531.
constexpr int GET_X_LPARAM(LPARAM lp) {
    return static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lp)));
}
constexpr int GET_Y_LPARAM(LPARAM lp) {
    return static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lp)));
}

// Opaque handles. Each is a distinct pointer type so that they cannot be mixed up.
#define QUAVIO_DECLARE_HANDLE(name)                                                                \
    struct name##__;                                                                               \
    using name = name##__*
// The struct behind a handle is only declared here, so handles can be copied and compared but not
// dereferenced through this header.
QUAVIO_DECLARE_HANDLE(HWND);
QUAVIO_DECLARE_HANDLE(HMENU);
QUAVIO_DECLARE_HANDLE(HICON);
QUAVIO_DECLARE_HANDLE(HBRUSH);
QUAVIO_DECLARE_HANDLE(HPEN);
QUAVIO_DECLARE_HANDLE(HFONT);
QUAVIO_DECLARE_HANDLE(HBITMAP);
QUAVIO_DECLARE_HANDLE(HRGN);
// Unrelated to HPEN, HBRUSH and the other drawing handles as far as the compiler knows, so going
// between them takes an explicit cast.
QUAVIO_DECLARE_HANDLE(HGDIOBJ);
QUAVIO_DECLARE_HANDLE(HDC);
QUAVIO_DECLARE_HANDLE(HDROP);
QUAVIO_DECLARE_HANDLE(HACCEL);
QUAVIO_DECLARE_HANDLE(HINSTANCE);
QUAVIO_DECLARE_HANDLE(HIMC);
using HCURSOR = HICON;
using HMODULE = HINSTANCE;
using HANDLE = void*;

// A queued or dispatched window message.
struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};
using LPMSG = MSG*;

// The framework's point, size and rectangle classes: the Win32 structures with helpers.
class CPoint : public POINT {
public:
    CPoint() = default;
    // x and y belong to the base structure, so they can't be named in the initializer list and are
    // assigned in the body.
    CPoint(int x0, int y0) { x = x0, y = y0; }
    CPoint(POINT p) : POINT(p) {}
    CPoint operator-(POINT o) const { return CPoint(x - o.x, y - o.y); }
    CPoint operator+(POINT o) const { return CPoint(x + o.x, y + o.y); }
    bool operator==(POINT o) const { return x == o.x && y == o.y; }
    bool operator!=(POINT o) const { return !(*this == o); }
};
class CSize : public SIZE {
public:
    CSize() = default;
    CSize(int w, int h) { cx = w, cy = h; }
    CSize(SIZE s) : SIZE(s) {}
    bool operator==(SIZE o) const { return cx == o.cx && cy == o.cy; }
};
class CRect : public RECT {
public:
    CRect() = default;
    CRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
    CRect(RECT r) : RECT(r) {}
    CRect(POINT p, SIZE s) : CRect(p.x, p.y, p.x + s.cx, p.y + s.cy) {}
    // right lies one past the last column: left 10 and right 30 give 20, columns 10 to 29.
    // Reversed edges give a negative width.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division rounds toward zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    // The left and top edges count as inside, the right and bottom ones do not, so a point on the
    // edge shared by two adjoining rectangles is in just one of them.
    bool PtInRect(POINT p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    void SetRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
    void OffsetRect(int dx, int dy) { left += dx, right += dx, top += dy, bottom += dy; }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    // Moves both opposite edges, so the width changes by twice dx: 10 to 30 inflated by 5 becomes
    // 5 to 35. Negative amounts shrink and can reverse the edges.
    void InflateRect(int dx, int dy) { left -= dx, right += dx, top -= dy, bottom += dy; }
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    // Lets a CRect be passed as an LPRECT without taking its address; the callee then writes into
    // this very object. A const CRect converts only to LPCRECT.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
    bool operator==(const RECT& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};
