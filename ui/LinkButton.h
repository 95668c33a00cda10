// CLinkButton: an owner-drawn push button showing its caption as coloured text on a flat
// background, in another colour while the mouse is over it.
#pragma once

#include "Controls.h"
#include "Dc.h"

class CLinkButton : public CButton {
public:
    // Note the order: background first.
    CLinkButton(COLORREF crBack, COLORREF crText, COLORREF crDisabled, COLORREF crHover);
    ~CLinkButton() override = default;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    // Subclasses the dialog item nID of pParent; the result of SubclassDlgItem.
    virtual BOOL AttachDlgItem(UINT nID, CWnd* pParent);
    // The window text centred on one line in the colour of the state; "&" underlines the next
    // character.
    virtual void DrawCaption(CDC* pDC, UINT itemState, const CRect& rect);

    COLORREF m_crText;
    COLORREF m_crBack;
    COLORREF m_crDisabled;
    COLORREF m_crHover;
    BOOL m_bHover = FALSE;

protected:
    void PreSubclassWindow() override;
    void OnMouseMove(UINT nFlags, CPoint point);
    LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};
