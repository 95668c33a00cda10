// CDC and the GDI objects: painting with Qt on a widget, an image or the screen.
#pragma once

#include "AfxString.h"
#include "AfxTypes.h"
#include "WinDefs.h"

// Declares the device context and the pens, brushes, fonts and bitmaps it draws with, in the
// calling style of Win32, while their state sits in the opaque AfxGdiData and AfxDcData. A GDI
// object gets its handle from one of its Create functions or from Attach, and is then selected
// into a CDC for the drawing calls to use. CPaintDC, CClientDC and CWindowDC take a window in
// their constructors, whereas a plain CDC becomes a memory context through CreateCompatibleDC and
// needs a bitmap selected into it to draw on.
class CWnd;
class CDC;
class AfxGdiData; // what a GDI object holds (platform-internal)
class AfxDcData;  // what a device context paints on (platform-internal)

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;
constexpr int BLACKNESS_ROP = 0;
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
constexpr int NULL_BRUSH = 5;
constexpr int NULL_PEN = 8;
constexpr int DEFAULT_GUI_FONT = 17;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr int DEFAULT_CHARSET = 1;
constexpr int SHIFTJIS_CHARSET = 128;

// DrawText formats.
constexpr UINT DT_LEFT = 0x0;
// DT_LEFT is zero, so left alignment cannot be tested with a mask: it is what remains when neither
// DT_CENTER nor DT_RIGHT is set.
constexpr UINT DT_CENTER = 0x1;
constexpr UINT DT_RIGHT = 0x2;
constexpr UINT DT_VCENTER = 0x4;
constexpr UINT DT_BOTTOM = 0x8;
constexpr UINT DT_WORDBREAK = 0x10;
constexpr UINT DT_SINGLELINE = 0x20;
constexpr UINT DT_NOCLIP = 0x100;
constexpr UINT DT_CALCRECT = 0x400;
constexpr UINT DT_NOPREFIX = 0x800;

// DrawEdge and DrawFocusRect.
constexpr UINT BDR_RAISEDOUTER = 0x1;
constexpr UINT BDR_SUNKENOUTER = 0x2;
constexpr UINT BDR_RAISEDINNER = 0x4;
constexpr UINT BDR_SUNKENINNER = 0x8;
// The edge values combine one outer and one inner bit: EDGE_RAISED is 0x1 | 0x4 = 0x5 and
// EDGE_SUNKEN is 0x2 | 0x8 = 0xA. They share no bit, so the two edges can be tested separately.
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT BF_RECT = 0xF;

struct LOGFONTA {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = FW_NORMAL;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = DEFAULT_CHARSET;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    // Counts bytes, not characters: 31 and the terminating null, so a name in a multi-byte
    // encoding runs out of room sooner.
    char lfFaceName[32] = {};
};
using LOGFONT = LOGFONTA;

class CGdiObject {
public:
    CGdiObject() = default;
    virtual ~CGdiObject();
    // A copy would leave two wrappers with the same m_hObject, and deleting the object through one
    // would leave a dead handle in the other. Pass wrappers by pointer or reference.
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    // Starts null. The conversion operators and GetSafeHandle hand it out unchanged, so callers
    // must expect null from a wrapper that holds nothing.
    HGDIOBJ m_hObject = nullptr;
    operator HGDIOBJ() const { return m_hObject; }
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    BOOL DeleteObject();
    BOOL Attach(HGDIOBJ hObject);
    HGDIOBJ Detach();
    AfxGdiData* GetData() const;
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    // The BOOL from CreatePen is dropped here. A caller that has to know whether the pen was made
    // uses the default constructor and calls CreatePen itself.
    CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
    operator HPEN() const { return reinterpret_cast<HPEN>(m_hObject); }
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    // Explicit, so that a bare colour passed where a CBrush is expected does not quietly become a
    // temporary brush.
    explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
    BOOL CreateSolidBrush(COLORREF crColor);
    // This overload hides CGdiObject::Attach for a CBrush, so attaching a plain HGDIOBJ needs the
    // base class named in the call.
    BOOL Attach(HBRUSH hBrush) { return CGdiObject::Attach(reinterpret_cast<HGDIOBJ>(hBrush)); }
    operator HBRUSH() const { return reinterpret_cast<HBRUSH>(m_hObject); }
    static CBrush* FromHandle(HBRUSH hBrush);
    // The brush's colour (a solid brush is all this platform has).
    COLORREF GetColor() const;
};

class CFont : public CGdiObject {
public:
    BOOL CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC = nullptr);
    BOOL CreateFontIndirect(const LOGFONTA* lpLogFont);
    int GetLogFont(LOGFONTA* pLogFont) const;
    operator HFONT() const { return reinterpret_cast<HFONT>(m_hObject); }
    static CFont* FromHandle(HFONT hFont);
};

class CBitmap : public CGdiObject {
public:
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
    BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits);
    SIZE GetBitmapDimension() const;
    operator HBITMAP() const { return reinterpret_cast<HBITMAP>(m_hObject); }
};

// Creates a solid brush handle; free it with DeleteObject.
HBRUSH CreateSolidBrush(COLORREF color);
BOOL DeleteObject(HGDIOBJ hObject);
BOOL DeleteObject(HBRUSH hBrush);
HGDIOBJ GetStockObject(int nIndex);

// Icons.
HICON LoadIcon(HINSTANCE hInstance, LPCTSTR lpIconName);
HICON LoadIcon(HINSTANCE hInstance, UINT nID);
BOOL DestroyIcon(HICON hIcon);
SIZE AfxGetIconSize(HICON hIcon);

class CDC {
public:
    CDC();
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    HDC m_hDC = nullptr;
    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }
    // An HDC is taken to be the address of a CDC, so this is a cast with no lookup and no
    // temporary object. The result is usable only while that CDC lives, and null comes back as
    // null.
    static CDC* FromHandle(HDC hDC) { return reinterpret_cast<CDC*>(hDC); }

    // A memory device context; draws on the bitmap selected into it.
    BOOL CreateCompatibleDC(CDC* pDC);
    BOOL DeleteDC();

    CGdiObject* SelectObject(CGdiObject* pObject);
    // The typed overloads return the type they take, so a caller that follows the Win32 habit of
    // keeping the result and selecting it again later needs no cast.
    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    CFont* SelectObject(CFont* pFont);
    CBitmap* SelectObject(CBitmap* pBitmap);
    HGDIOBJ SelectObject(HGDIOBJ hObject);
    CGdiObject* SelectStockObject(int nIndex);

    COLORREF SetTextColor(COLORREF crColor);
    COLORREF GetTextColor() const;
    COLORREF SetBkColor(COLORREF crColor);
    COLORREF GetBkColor() const;
    int SetBkMode(int nBkMode);
    int GetBkMode() const;
    int SetStretchBltMode(int nStretchMode);

    void FillSolidRect(LPCRECT lpRect, COLORREF clr);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
    void FillRect(LPCRECT lpRect, CBrush* pBrush);
    void FrameRect(LPCRECT lpRect, CBrush* pBrush);
    BOOL Rectangle(int x1, int y1, int x2, int y2);
    BOOL Rectangle(LPCRECT lpRect);
    BOOL Ellipse(int x1, int y1, int x2, int y2);
    CPoint MoveTo(int x, int y);
    BOOL LineTo(int x, int y);
    COLORREF SetPixel(int x, int y, COLORREF crColor);
    COLORREF GetPixel(int x, int y) const;
    void Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight);
    BOOL DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags);
    void DrawFocusRect(LPCRECT lpRect);

    BOOL TextOut(int x, int y, LPCTSTR lpszString, int nCount);
    BOOL TextOut(int x, int y, const CString& str);
    // The rectangle is not const because DT_CALCRECT, as in Win32, reports the measured size
    // through it. Pass a copy when the original bounds are still needed.
    int DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat);
    int DrawText(const CString& str, LPRECT lpRect, UINT nFormat);
    CSize GetTextExtent(LPCTSTR lpszString, int nCount) const;
    CSize GetTextExtent(const CString& str) const;

    BOOL DrawIcon(int x, int y, HICON hIcon);
    BOOL DrawIcon(POINT point, HICON hIcon) { return DrawIcon(point.x, point.y, hIcon); }
    BOOL DrawIconEx(int x, int y, HICON hIcon, int cx, int cy);
    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                DWORD dwRop);
    BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                    int nSrcWidth, int nSrcHeight, DWORD dwRop);

    AfxDcData* GetData() const { return m_pData; }

protected:
    // Starts null. It is protected so that derived contexts can reach it, and AfxDcData gets the
    // same access as a friend.
    AfxDcData* m_pData = nullptr;
    friend class AfxDcData;
};

// The device context of a window's client area, valid while painting (WM_PAINT).
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    // The destructor of CDC is virtual, so this one also runs when the context is deleted through
    // a CDC pointer.
    ~CPaintDC() override;
    CWnd* m_pWnd;
};

// A device context on a window outside painting: drawing goes to the window's retained
// picture, shown at once. With no window it is the screen: it reads the screen's picture.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;
    CWnd* m_pWnd;
};
class CWindowDC : public CClientDC {
public:
    // Adds nothing to CClientDC, so it paints wherever a client context on the same window would.
    explicit CWindowDC(CWnd* pWnd) : CClientDC(pWnd) {}
};

// Pair each call with ReleaseDC on the same window, as in Win32.
HDC GetDC(HWND hWnd);
int ReleaseDC(HWND hWnd, HDC hDC);
