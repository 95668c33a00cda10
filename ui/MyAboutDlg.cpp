// The about box: template 100, version line, link, dragging, and the closing animation.
#include "MyAboutDlg.h"

#include "AboutAnimation.h"
#include "ModuleUtil.h"
#include "PathUtil.h"
#include "WinApp.h"

namespace {
constexpr UINT kTemplate = 100;
constexpr int kIdVersion = 1044;
constexpr int kIdLink = 1018;
constexpr UINT kIconOK = 136;
constexpr COLORREF kDisabled = RGB(128, 128, 128);
constexpr COLORREF kHover = RGB(255, 0, 255);
constexpr COLORREF kLinkNew = RGB(0, 0, 255);
constexpr COLORREF kLinkUsed = RGB(128, 0, 128);
} // namespace

BEGIN_MESSAGE_MAP(CMyAboutDlg, CBaseColorDialog)
ON_BN_CLICKED(kIdLink, OnLink)
ON_WM_CTLCOLOR()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CMyAboutDlg::CMyAboutDlg(COLORREF crBack, COLORREF crText, CWnd* pParent)
    : CBaseColorDialog(kTemplate, pParent, crBack, crText, FALSE, FALSE),
      m_btnOK(::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(kIconOK)), nullptr, crBack, crText,
              kDisabled, kHover, 0),
      m_crLink(kLinkNew), m_btnLink(crBack, kLinkNew, kDisabled, kHover) {}

CMyAboutDlg::~CMyAboutDlg() = default;

// Attaches the two button objects to their controls, so that their own drawing and hover code
// handles the messages.
void CMyAboutDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, kIdLink, m_btnLink);
    DDX_Control(pDX, IDOK, m_btnOK);
}

BOOL CMyAboutDlg::OnInitDialog() {
    // The base runs first, since the standard dialog initialisation performs the data exchange
    // that attaches the buttons.
    CBaseColorDialog::OnInitDialog();
    ModifyStyle(WS_CAPTION | WS_THICKFRAME, 0);
    CRect client;
    GetClientRect(&client);
    // The window owns the region from here on.
    SetWindowRgn(CreateEllipticRgn(2, 0, client.Width(), client.Height()), TRUE);

    const CString module = GetModulePath();
    SetDlgItemText(kIdVersion, GetPathTitle(module) + " Version " + GetFileVersionText(module));
    return TRUE;
}

// The link's caption doubles as the address to open, so changing the text in the template changes
// the target. Without the control the result is empty.
CString CMyAboutDlg::GetHomePageAddress() const {
    CString address;
    if (CWnd* link = GetDlgItem(kIdLink))
        link->GetWindowText(address);
    return address;
}

void CMyAboutDlg::OnLink() {
    // A used link shows purple from now on, as visited links do.
    m_crLink = kLinkUsed;
    // The button paints from its own colour field, so the new colour must be copied there as well
    // as kept in m_crLink, which OnCtlColor uses.
    m_btnLink.m_crText = m_crLink;
    m_btnLink.InvalidateRect(nullptr, FALSE);
    ShellOpenAsync(GetHomePageAddress());
}

HBRUSH CMyAboutDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    HBRUSH brush = CBaseColorDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    if (nCtlColor == CTLCOLOR_STATIC && pWnd && pWnd->GetDlgCtrlID() == kIdLink)
        pDC->SetTextColor(m_crLink);
    return brush;
}

void CMyAboutDlg::OnLButtonDown(UINT nFlags, CPoint point) {
    // The anchor is in client coordinates, the same as the points OnMouseMove receives.
    m_ptDrag = point;
    m_bDragAnchor = true;
    CBaseColorDialog::OnLButtonDown(nFlags, point);
}

void CMyAboutDlg::OnMouseMove(UINT nFlags, CPoint point) {
    // The comparison is exact: with Ctrl or Shift also held, neither branch runs, so the window
    // stays put and the anchor is kept.
    if (nFlags == MK_LBUTTON) {
        // Covers a drag whose button press did not reach this window; the first move then only
        // sets the anchor.
        if (!m_bDragAnchor) {
            m_ptDrag = point;
            m_bDragAnchor = true;
        }
        // The anchor is not updated, because the window follows the mouse. With anchor (10, 10)
        // and point (15, 12) the window moves by (5, 2), which brings the mouse back to (10, 10)
        // in client coordinates.
        const CPoint d = point - m_ptDrag;
        if (d != CPoint(0, 0)) {
            CRect rect;
            GetWindowRect(&rect);
            rect.OffsetRect(d);
            MoveWindow(&rect, TRUE);
        }
    } else if (!(nFlags & MK_LBUTTON)) {
        m_bDragAnchor = false;
    }
    // Default handling, not the base dialog's drag by the caption.
    CWnd::OnMouseMove(nFlags, point);
}

// Plays the closing animation before ending the dialog. Three off-screen pictures serve it: b
// keeps the surroundings, c the box, and a is where each frame is composed. The call blocks until
// the last frame has been shown.
void CMyAboutDlg::OnOK() {
    CRect rect;
    GetWindowRect(&rect);
    const int left = rect.left, top = rect.top, W = rect.Width(), H = rect.Height();

    CWindowDC screen(nullptr);
    CMemDC a, b, c;
    a.Create(&screen, 3 * W, 3 * H);
    b.Create(&screen, 3 * W, 3 * H);
    c.Create(&screen, W, H);
    // The screen around the box, three times its size, and the box itself.
    b.StretchFrom(&screen, 0, 0, 3 * W, 3 * H, left - W / 2, top - H / 2, left + 5 * W / 2,
                  top + 5 * H / 2, SRCCOPY);
    // Both captures must come before the popup is created, as it would cover the area being
    // copied. For W = 200 and left = 300, the first spans x from 200 to 800, which is 3 * W.
    c.StretchFrom(&screen, 0, 0, W, H, left, top, left + W, top + H, SRCCOPY);

    CWnd popup;
    popup.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_CHILD | WS_VISIBLE, left - W / 2, top - H / 2,
                   3 * W, 3 * H, nullptr, nullptr);
    CDC* pDC = popup.GetDC();
    int index = 0;
    for (const CAboutFrame& f : GetAboutFrames(W, H)) {
        // Restoring the whole background first removes the previous frame's shadow and picture.
        a.StretchFrom(&b, 0, 0, 3 * W, 3 * H, 0, 0, 3 * W, 3 * H, SRCCOPY);
        // The shadow keeps the full W by H size, while the picture drawn over it is stretched to
        // its own rectangle.
        a.FillSolidRect(f.rcShadow.left, f.rcShadow.top, W, H, RGB(0, 0, 0));
        a.StretchFrom(&c, f.rcPicture.left, f.rcPicture.top, f.rcPicture.right, f.rcPicture.bottom,
                      0, 0, W, H, SRCCOPY);
        // The finished frame reaches the screen in one copy, so the steps of composing it are not
        // seen.
        a.StretchTo(pDC, 0, 0, 3 * W, 3 * H, 0, 0, 3 * W, 3 * H, SRCCOPY);
        // The optional callback gets the frame number, counted from 0, and the composed picture
        // before the next frame overwrites it.
        if (m_fnOnFrame)
            m_fnOnFrame(index, a);
        ++index;
        Sleep(kAboutFrameMs);
    }
    // The device context goes back while its window still exists.
    popup.ReleaseDC(pDC);
    popup.DestroyWindow();
    EndDialog(IDOK);
}
