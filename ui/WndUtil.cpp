// Window helpers: input method off, dialog texture, coloured text and rectangles, text size.
#include "WndUtil.h"

#include "Ime.h"
#include "LangUtil.h"
#include "Library.h"

int ImeOff(HWND hWnd) {
    if (!IsWindow(hWnd))
        return 0;
    HIMC context = ImmGetContext(hWnd);
    if (!context)
        return 0;
    ImmSetOpenStatus(context, FALSE);
    // Every context obtained from ImmGetContext has to be given back for the same window, so no
    // return may be put between the two calls.
    return ImmReleaseContext(hWnd, context);
}

int EnableDialogTexture(HWND hWnd) {
    if (!IsWinXPOrLater())
        return 0;
    // Looked up by name only, so the program never depends on the theme library.
    HMODULE theme = LoadLibraryA("uxtheme.dll");
    if (!theme)
        return 0;
    using EnableThemeDialogTextureFn = HRESULT (*)(HWND, DWORD);
    auto fn = reinterpret_cast<EnableThemeDialogTextureFn>(
        GetProcAddress(theme, "EnableThemeDialogTexture"));
    if (fn)
        fn(hWnd, 6); // ETDT_ENABLE | ETDT_USETABTEXTURE
    // The function pointer is valid only while the library is loaded, so the call has to come
    // before this.
    FreeLibrary(theme);
    return 0;
}

void FillRectColor(CDC* pDC, CRect rect, COLORREF color) {
    pDC->FillSolidRect(&rect, color);
}

void DrawTextColor(CDC* pDC, const CString& text, CRect rect, COLORREF color, UINT format,
                   CFont* pFont) {
    // Null here means that no font was given; the test of pFont at the end then skips the restore
    // as well.
    CFont* oldFont = pFont ? pDC->SelectObject(pFont) : nullptr;
    const COLORREF oldColor = pDC->SetTextColor(color);
    pDC->SetBkMode(TRANSPARENT);
    pDC->DrawText(text, text.GetLength(), &rect, format);
    pDC->SetTextColor(oldColor);
    if (pFont)
        pDC->SelectObject(oldFont);
}

CSize GetTextSize(CWnd* pWnd, const CString& text) {
    CDC* dc = pWnd->GetDC();
    if (!dc)
        return CSize(0, 0);
    // The extent depends on the font selected at the time of measuring, so the stock font goes in
    // first. The previous one is put back before the device context is released.
    CGdiObject* old = dc->SelectStockObject(DEFAULT_GUI_FONT);
    const CSize size = dc->GetTextExtent(text, text.GetLength());
    if (old)
        dc->SelectObject(old);
    pWnd->ReleaseDC(dc);
    return size;
}
