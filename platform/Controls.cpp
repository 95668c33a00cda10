// Controls: the control classes over their native windows, and the style changes a window shows.
#include "Controls.h"

#include <QWidget>

#include "WndImpl.h"

// On Windows a disabled control keeps the focus, and the keys go nowhere until it is enabled
// again. Qt would pass the focus on as by Tab, into the next edit with its whole text selected,
// where the next key replaces it. So the window is left without a focused control meanwhile,
// and the control takes the focus back when it is enabled and no other has taken it.
void AfxEnableWidget(QWidget* w, bool enable) {
    if (!w || w->testAttribute(Qt::WA_ForceDisabled) == !enable)
        return; // already so (by itself; a disabled parent does not count)
    QWidget* top = w->window();
    AfxWindow* t = AfxWindow::FromWidget(top);
    if (!enable) {
        QWidget* focus = top->focusWidget();
        if (t && focus && (focus == w || w->isAncestorOf(focus)) && top != w) {
            t->m_disabledFocus = focus;
            focus->clearFocus();
        }
        w->setEnabled(false);
        return;
    }
    w->setEnabled(true);
    if (t && t->m_disabledFocus && !top->focusWidget() &&
        (t->m_disabledFocus == w || w->isAncestorOf(t->m_disabledFocus)) &&
        t->m_disabledFocus->isEnabled()) {
        QWidget* focus = t->m_disabledFocus;
        t->m_disabledFocus = nullptr;
        focus->setFocus(Qt::OtherFocusReason);
    }
}

// The style bits that change how a window looks.
void AfxApplyStyle(AfxWindow* a, DWORD oldStyle) {
    QWidget* w = a->Widget();
    if (!w)
        return;
    const DWORD s = a->m_style;
    if ((oldStyle ^ s) & WS_DISABLED)
        AfxEnableWidget(w, !(s & WS_DISABLED));
    if (((oldStyle ^ s) & WS_VISIBLE) && !w->isWindow())
        w->setVisible((s & WS_VISIBLE) != 0);
    // A static takes the mouse (its tooltip, its clicks) only while it has SS_NOTIFY.
    if (a->m_kind == AfxKind::Static && ((oldStyle ^ s) & SS_NOTIFY))
        w->setAttribute(Qt::WA_TransparentForMouseEvents, !(s & SS_NOTIFY));
    if (w->isWindow() && ((oldStyle ^ s) & WS_CAPTION)) {
        const bool visible = w->isVisible();
        // Qt drops the frameless hint while any title-bar button hint is set: without a
        // caption the window has none of them.
        Qt::WindowFlags f = w->windowFlags();
        const Qt::WindowFlags titleBar = Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                         Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint |
                                         Qt::WindowContextHelpButtonHint;
        if (s & WS_CAPTION) {
            f &= ~Qt::FramelessWindowHint;
            f |= Qt::WindowTitleHint;
            if (s & WS_SYSMENU)
                f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        } else {
            f &= ~titleBar;
            f |= Qt::FramelessWindowHint;
        }
        w->setWindowFlags(f);
        if (visible)
            w->show();
    }
    w->update();
}

// ---- The control classes --------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CButton, CWnd)
END_MESSAGE_MAP()
BEGIN_MESSAGE_MAP(CEdit, CWnd)
END_MESSAGE_MAP()
BEGIN_MESSAGE_MAP(CStatic, CWnd)
END_MESSAGE_MAP()
BEGIN_MESSAGE_MAP(CProgressCtrl, CWnd)
END_MESSAGE_MAP()

static BOOL CreateChild(CWnd* self, const char* cls, LPCTSTR text, DWORD style, const RECT& r,
                        CWnd* parent, UINT id) {
    AfxWindow* p = parent ? parent->GetAfxWindow() : nullptr;
    if (!p)
        return FALSE;
    AfxWindow* a = AfxWindow::CreateControl(
        cls, text, style, static_cast<int>(id),
        QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), p->Widget());
    a->m_ownsWidget = true;
    a->Attach(self);
    if (!(style & WS_VISIBLE))
        a->Widget()->hide();
    return TRUE;
}

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                     UINT nID) {
    return CreateChild(this, "BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
}
int CButton::GetCheck() const {
    return static_cast<int>(SendMessage(BM_GETCHECK));
}
void CButton::SetCheck(int nCheck) {
    SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck));
}
UINT CButton::GetState() const {
    return static_cast<UINT>(SendMessage(BM_GETSTATE));
}
void CButton::SetState(BOOL bHighlight) {
    SendMessage(BM_SETSTATE, static_cast<WPARAM>(bHighlight));
}
UINT CButton::GetButtonStyle() const {
    return GetStyle() & 0xFFFF;
}
void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw) {
    SendMessage(BM_SETSTYLE, nStyle, bRedraw);
}
HICON CButton::SetIcon(HICON hIcon) {
    SendMessage(BM_SETIMAGE, 1, reinterpret_cast<LPARAM>(hIcon));
    return hIcon;
}
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateChild(this, "EDIT", "", dwStyle, rect, pParentWnd, nID);
}
void CEdit::SetSel(int nStartChar, int nEndChar, BOOL) {
    SendMessage(EM_SETSEL, static_cast<WPARAM>(nStartChar), nEndChar);
}
void CEdit::LimitText(int nChars) {
    SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(nChars));
}
BOOL CEdit::SetReadOnly(BOOL bReadOnly) {
    return static_cast<BOOL>(SendMessage(EM_SETREADONLY, static_cast<WPARAM>(bReadOnly)));
}

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                     UINT nID) {
    return CreateChild(this, "STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
}
HICON CStatic::SetIcon(HICON hIcon) {
    SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(hIcon));
    return hIcon;
}

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateChild(this, "msctls_progress32", "", dwStyle, rect, pParentWnd, nID);
}
void CProgressCtrl::SetRange(short nLower, short nUpper) {
    SendMessage(PBM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(nLower), static_cast<WORD>(nUpper)));
}
void CProgressCtrl::SetRange32(int nLower, int nUpper) {
    SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(nLower), nUpper);
}
int CProgressCtrl::SetPos(int nPos) {
    return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(nPos)));
}
int CProgressCtrl::GetPos() const {
    return static_cast<int>(SendMessage(PBM_GETPOS));
}
