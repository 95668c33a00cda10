// CColorButton: a link button with a pressed offset and a 3-D frame with focus rectangle.
#pragma once

#include "LinkButton.h"

class CColorButton : public CLinkButton {
public:
    // nFrameStyle: 0 frame always (sunken while pressed) and the focus rectangle; 1 frame only
    // while the mouse is over the button; any other value frame only while pressed.
    CColorButton(COLORREF crBack, COLORREF crText, COLORREF crDisabled, COLORREF crHover,
                 int nFrameStyle);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    virtual void DrawFrame(CDC* pDC, UINT itemState, const CRect& rect);

    int m_nFrameStyle;

protected:
    DECLARE_MESSAGE_MAP()
};
