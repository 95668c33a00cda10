// CMyAboutDlg: the program's about box, an elliptic window without title bar showing the icon,
// the version line of the running executable, the maker's home-page link and an OK button that
// closes it with a bouncing animation.
//
// Shown by the application's about command:
//     CMyAboutDlg dlg(RGB(220, 230, 198), RGB(0, 0, 0), nullptr);
//     dlg.DoModal();
#pragma once

#include "BaseColorDialog.h"
#include "IconButton.h"
#include "LinkButton.h"
#include "MemDC.h"

#include <functional>

class CMyAboutDlg : public CBaseColorDialog {
public:
    CMyAboutDlg(COLORREF crBack, COLORREF crText, CWnd* pParent = nullptr);
    ~CMyAboutDlg() override;

    // The maker's home page: the link's caption in dialog template 100, opened by the link.
    CString GetHomePageAddress() const;

    CPoint m_ptDrag;
    CIconButton m_btnOK;
    COLORREF m_crLink;
    CLinkButton m_btnLink;

    // Called with each composed frame of the closing animation (index from 0), before the
    // pause that follows it; for observing the animation.
    std::function<void(int nFrame, CMemDC& frame)> m_fnOnFrame;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    void OnLink();
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    // A drag needs an anchor: the press point, or, for a drag that did not start with a press
    // in the dialog, the first point seen with the button down.
    bool m_bDragAnchor = false;
};
