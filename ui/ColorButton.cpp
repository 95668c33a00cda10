// CColorButton: the caption moves by one pixel while pressed; the frame stays.
#include "ColorButton.h"

#include "WndUtil.h"

// Paints an owner-drawn button in layers, background, then caption, then frame, using the
// inherited colours, caption drawing and hover flag.
BEGIN_MESSAGE_MAP(CColorButton, CLinkButton)
END_MESSAGE_MAP()

CColorButton::CColorButton(COLORREF crBack, COLORREF crText, COLORREF crDisabled, COLORREF crHover,
                           int nFrameStyle)
    : CLinkButton(crBack, crText, crDisabled, crHover), m_nFrameStyle(nFrameStyle) {}

void CColorButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    const UINT state = lpDrawItemStruct->itemState;
    const CRect rect(lpDrawItemStruct->rcItem);
    FillRectColor(pDC, rect, m_crBack);
    CRect caption = rect;
    if (state & ODS_SELECTED)
        caption.OffsetRect(1, 1);
    DrawCaption(pDC, state, caption);
    DrawFrame(pDC, state, rect);
}

// An edge of 0 means no frame: style 1 without hover draws none, even while pressed.
void CColorButton::DrawFrame(CDC* pDC, UINT itemState, const CRect& rect) {
    const bool pressed = itemState & ODS_SELECTED;
    UINT edge = 0;
    if (m_nFrameStyle == 0 || (m_nFrameStyle == 1 && m_bHover))
        edge = pressed ? EDGE_SUNKEN : EDGE_RAISED;
    else if (m_nFrameStyle != 1 && pressed)
        edge = EDGE_SUNKEN;
    CRect frame = rect;
    if (edge)
        pDC->DrawEdge(&frame, edge, BF_RECT);
    // DrawFocusRect inverts pixels, so it relies on DrawItem having just refilled the background;
    // a second call on the same spot would erase it. The 4-pixel inset keeps it clear of the edge.
    if (m_nFrameStyle == 0 && (itemState & ODS_FOCUS)) {
        CRect focus(rect.left + 4, rect.top + 4, rect.right - 4, rect.bottom - 4);
        pDC->DrawFocusRect(&focus);
    }
}
