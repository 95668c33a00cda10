// CIconButton: a colour button with an icon at the left of its caption.
#pragma once

#include "ColorButton.h"

class CIconButton : public CColorButton {
public:
    // The icons are shared resources; the button never destroys them. hIconDisabled may be
    // null: a disabled button then shows no icon.
    CIconButton(HICON hIcon, HICON hIconDisabled, COLORREF crBack, COLORREF crText,
                COLORREF crDisabled, COLORREF crHover, int nFrameStyle);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    // Loads icon nID (its low 16 bits) of the application as the enabled button's icon.
    virtual HICON SetIconId(UINT nID);

    HICON m_hIcon;
    HICON m_hIconDisabled;

protected:
    DECLARE_MESSAGE_MAP()
};
