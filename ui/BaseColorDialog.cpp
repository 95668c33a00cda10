// The coloured base dialog: its background brush and the colours of its static texts.
#include "BaseColorDialog.h"

BEGIN_MESSAGE_MAP(CBaseColorDialog, CBaseDialog)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CBaseColorDialog::CBaseColorDialog(UINT nIDTemplate, CWnd* pParent, COLORREF crBack,
                                   COLORREF crText, BOOL bSysMenu, BOOL bChild)
    : CBaseDialog(nIDTemplate, pParent, bSysMenu, bChild), m_crText(crText) {
    m_brBack.Attach(::CreateSolidBrush(crBack));
}

CBaseColorDialog::~CBaseColorDialog() {
    m_brBack.DeleteObject();
}

void CBaseColorDialog::InitTheme() {}

HBRUSH CBaseColorDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    HBRUSH brush = CBaseDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    switch (nCtlColor) {
    case CTLCOLOR_DLG:
        return m_brBack;
    case CTLCOLOR_STATIC:
        pDC->SetTextColor(m_crText);
        pDC->SetBkMode(TRANSPARENT);
        return m_brBack;
    default:
        return brush; // edit boxes and the rest keep the system colours
    }
}
