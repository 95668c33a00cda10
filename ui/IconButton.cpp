// CIconButton: the icon 16 pixels from the left edge, centred vertically for 32 pixels; the
// caption centred in the part right of left + 32.
#include "IconButton.h"

#include "WinApp.h"
#include "WndUtil.h"

// Paints the button in layers: background, icon, caption, then frame, with the caption and frame
// left to the base class. The item state picks the icon and moves the content, while the colours
// come from the base's fields.
BEGIN_MESSAGE_MAP(CIconButton, CColorButton)
END_MESSAGE_MAP()

CIconButton::CIconButton(HICON hIcon, HICON hIconDisabled, COLORREF crBack, COLORREF crText,
                         COLORREF crDisabled, COLORREF crHover, int nFrameStyle)
    : CColorButton(crBack, crText, crDisabled, crHover, nFrameStyle), m_hIcon(hIcon),
      m_hIconDisabled(hIconDisabled) {}

// Nothing is repainted here, so a new icon shows at the next DrawItem. A failed load stores null,
// and DrawItem then skips the icon.
HICON CIconButton::SetIconId(UINT nID) {
    m_hIcon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(nID & 0xFFFF));
    return m_hIcon;
}

void CIconButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    const UINT state = lpDrawItemStruct->itemState;
    const CRect rect(lpDrawItemStruct->rcItem);
    FillRectColor(pDC, rect, m_crBack);
    CRect content = rect;
    // Only the content moves while pressed; the fill and frame keep the unshifted rect.
    if (state & ODS_SELECTED)
        content.OffsetRect(1, 1);
    const HICON icon = (state & ODS_DISABLED) ? m_hIconDisabled : m_hIcon;
    // With top 0 and bottom 40 the icon's y is (0 + 40 - 32) / 2 = 4.
    if (icon)
        pDC->DrawIcon(content.left + 16, (content.top + content.bottom - 32) / 2, icon);
    content.left += 32;
    DrawCaption(pDC, state, content);
    DrawFrame(pDC, state, rect);
}
