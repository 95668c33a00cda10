// Drawing helpers of the toolkit.
#include "DrawUtil.h"

#include <cstring>

// Helpers that the toolkit's buttons use to paint: a solid background first, then text over it, so
// the text's transparent background lets the fill show through.
void FillRectColor(CDC* pDC, CRect rect, COLORREF color) { pDC->FillSolidRect(&rect, color); }

void DrawTextColor(CDC* pDC, LPCTSTR text, CRect rect, COLORREF color, UINT format,
                   CFont* pFont) {
    CFont* oldFont = pFont ? pDC->SelectObject(pFont) : nullptr;
    const COLORREF oldColor = pDC->SetTextColor(color);
    pDC->SetBkMode(TRANSPARENT);
    // A null text counts as length 0 here.
    pDC->DrawText(text, static_cast<int>(std::strlen(text ? text : "")), &rect, format);
    pDC->SetTextColor(oldColor);
    if (pFont)
        pDC->SelectObject(oldFont);
}
