// A base dialog with a solid background colour and a text colour for its static texts.
#pragma once

#include "BaseDialog.h"
#include "Dc.h"

class CBaseColorDialog : public CBaseDialog {
public:
    CBaseColorDialog(UINT nIDTemplate, CWnd* pParent, COLORREF crBack, COLORREF crText,
                     BOOL bSysMenu = TRUE, BOOL bChild = FALSE);
    ~CBaseColorDialog() override;

    // A coloured dialog gets no themed texture.
    void InitTheme() override;
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

protected:
    COLORREF m_crText;
    CBrush m_brBack;

    DECLARE_MESSAGE_MAP()
};
