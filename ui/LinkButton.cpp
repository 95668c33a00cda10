// CLinkButton: hover tracking with leave notification, and the caption's colour by state.
#include "LinkButton.h"

#include "WndUtil.h"

// Keeps one hover flag that mouse messages switch and painting reads. The first move over the
// button asks for a leave message and repaints; the leave message clears the flag and repaints
// again. DrawItem fills the background and lets DrawCaption choose the text colour from the flag
// and the item state.
BEGIN_MESSAGE_MAP(CLinkButton, CButton)
ON_WM_MOUSEMOVE()
ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
END_MESSAGE_MAP()

CLinkButton::CLinkButton(COLORREF crBack, COLORREF crText, COLORREF crDisabled, COLORREF crHover)
    : m_crText(crText), m_crBack(crBack), m_crDisabled(crDisabled), m_crHover(crHover) {}

void CLinkButton::PreSubclassWindow() {
    // A push button or default push button (type 0 or 1) becomes owner-drawn.
    ModifyStyle(0, BS_OWNERDRAW);
    CButton::PreSubclassWindow();
}

BOOL CLinkButton::AttachDlgItem(UINT nID, CWnd* pParent) {
    return SubclassDlgItem(nID, pParent);
}

void CLinkButton::OnMouseMove(UINT nFlags, CPoint point) {
    // The flag also limits the tracking request to one per visit, as every further move skips this
    // block.
    if (!m_bHover) {
        TRACKMOUSEEVENT tme;
        tme.cbSize = sizeof tme;
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        // The flag is set only when tracking was granted; otherwise no leave message would come to
        // clear it, and the hover colour would stay.
        if (TrackMouseEvent(&tme)) {
            m_bHover = TRUE;
            InvalidateRect(nullptr, FALSE);
        }
    }
    CButton::OnMouseMove(nFlags, point);
}

LRESULT CLinkButton::OnMouseLeave(WPARAM, LPARAM) {
    // A leave request ends once it is delivered, so clearing the flag lets the next move ask
    // again.
    m_bHover = FALSE;
    InvalidateRect(nullptr, FALSE);
    return 1;
}

void CLinkButton::DrawCaption(CDC* pDC, UINT itemState, const CRect& rect) {
    CString text;
    GetWindowText(text);
    // Disabled is tested first, so a disabled button shows no hover colour.
    const COLORREF color = (itemState & ODS_DISABLED) ? m_crDisabled
                           : m_bHover                 ? m_crHover
                                                      : m_crText;
    DrawTextColor(pDC, text, rect, color, DT_CENTER | DT_VCENTER | DT_SINGLELINE, nullptr);
}

void CLinkButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    const CRect rect(lpDrawItemStruct->rcItem);
    FillRectColor(pDC, rect, m_crBack);
    DrawCaption(pDC, lpDrawItemStruct->itemState, rect);
}
