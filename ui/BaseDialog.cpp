// The base dialog: window menu, dragging, closing, dropped files, tooltips, and its tray icon.
#include "BaseDialog.h"

#include <algorithm>
#include <cstring>

#include "DropFiles.h"
#include "LangUtil.h"
#include "Menu.h"
#include "WinApp.h"
#include "WndCall.h"
#include "WndUtil.h"

namespace {
// The application icon of every dialog.
constexpr UINT IDR_MAINFRAME_ICON = 128;
// Characters of a dropped name, terminator included.
constexpr UINT kDropNameBuffer = 260;

// Copies at most size-1 bytes and terminates; a record field never overflows.
void CopyField(char* field, size_t size, LPCSTR text) {
    if (!text)
        text = "";
    const size_t n = std::min(std::strlen(text), size - 1);
    std::memcpy(field, text, n);
    field[n] = '\0';
}
} // namespace

CString SelectLangText(const CString& japanese, const CString& english) {
    return IsJapaneseSystem() ? japanese : english;
}

CString GetHelpMenuText() {
    return SelectLangText("ﾍﾙﾌﾟ", "Help");
}

CString GetAboutMenuText() {
    return SelectLangText("バージョン情報", "About");
}

// ---- CTrayIcon ------------------------------------------------------------------------------
CTrayIcon::CTrayIcon() {
    std::memset(&m_nid, 0, sizeof(m_nid));
    m_nid.cbSize = NOTIFYICONDATAA_V2_SIZE;
    m_nid.uID = 1;
    m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
}

CTrayIcon::~CTrayIcon() {
    Notify(NIM_DELETE);
}

void CTrayIcon::SetWnd(CWnd* pWnd) {
    m_nid.hWnd = pWnd ? pWnd->GetSafeHwnd() : nullptr;
}

void CTrayIcon::SetTip(UINT nCallbackMessage, LPCSTR lpszTip, HICON hIcon) {
    m_nid.uCallbackMessage = nCallbackMessage;
    m_nid.hIcon = hIcon;
    if (lpszTip)
        CopyField(m_nid.szTip, sizeof(m_nid.szTip), lpszTip);
}

void CTrayIcon::SetBalloon(LPCSTR lpszTitle, LPCSTR lpszText) {
    m_nid.uFlags |= NIF_INFO;
    m_nid.dwInfoFlags = NIIF_INFO;
    CopyField(m_nid.szInfoTitle, sizeof(m_nid.szInfoTitle), lpszTitle);
    CopyField(m_nid.szInfo, sizeof(m_nid.szInfo), lpszText);
}

BOOL CTrayIcon::Notify(DWORD dwMessage) {
    return Shell_NotifyIconA(dwMessage, &m_nid);
}

// ---- CBaseDialog ----------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CBaseDialog, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_MOUSEMOVE()
ON_WM_CLOSE()
ON_WM_DROPFILES()
ON_WM_SIZE()
ON_MESSAGE(WM_POSTINIT, OnPostInit)
ON_WM_CONTEXTMENU()
ON_NOTIFY_EX(TTN_NEEDTEXTA, 0, OnToolTipNeedText)
END_MESSAGE_MAP()

CBaseDialog::CBaseDialog(UINT nIDTemplate, CWnd* pParent, BOOL bSysMenu, BOOL bChild)
    : CDialog(nIDTemplate, pParent), m_bSysClose(TRUE), m_pParent(pParent), m_bSysMenu(bSysMenu),
      m_nTemplateID(nIDTemplate), m_bChild(bChild) {}

CBaseDialog::~CBaseDialog() {
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
    m_strToolTip.Empty();
    // m_tray's destructor removes the notification-area icon.
}

BOOL CBaseDialog::OnInitDialog() {
    CDialog::OnInitDialog();

    if (m_bSysMenu) {
        if (CMenu* menu = GetSystemMenu(FALSE)) {
            // Restore, Size, Maximize and the separator go; Move, Minimize and Close stay.
            menu->DeleteMenu(0, MF_BYPOSITION);
            menu->DeleteMenu(1, MF_BYPOSITION);
            menu->DeleteMenu(2, MF_BYPOSITION);
            menu->DeleteMenu(2, MF_BYPOSITION);
            menu->InsertMenu(0, MF_BYPOSITION | MF_SEPARATOR);
            menu->InsertMenu(0, MF_BYPOSITION | MF_STRING, ID_APP_ABOUT,
                             GetAboutMenuText() + "...\tF10");
            menu->InsertMenu(0, MF_BYPOSITION | MF_STRING, ID_HELP, GetHelpMenuText() + "\tF1");
        }
    }

    HINSTANCE resources = AfxGetResourceHandle();
    SendMessage(WM_SETICON, ICON_BIG,
                reinterpret_cast<LPARAM>(::LoadIcon(resources, IDR_MAINFRAME_ICON)));
    SendMessage(WM_SETICON, ICON_SMALL,
                reinterpret_cast<LPARAM>(::LoadIcon(resources, IDR_MAINFRAME_ICON)));

    DragAcceptFiles(TRUE);
    EnableToolTips(TRUE);

    if (IsJapaneseSystem())
        if (CWnd* cancel = GetDlgItem(IDCANCEL))
            cancel->SetWindowText("キャンセル");

    InitTheme();
    PostMessage(WM_POSTINIT, 0, 0);
    return TRUE;
}

void CBaseDialog::OnOK() {}

void CBaseDialog::OnCancel() {}

BOOL CBaseDialog::DeleteTrayIcon() {
    return m_tray.Notify(NIM_DELETE);
}

void CBaseDialog::AddTrayIcon(UINT nCallbackMessage, CString strTip, HICON hIcon) {
    m_tray.SetWnd(this);
    m_tray.SetTip(nCallbackMessage, strTip, hIcon);
    if (IsJapaneseSystem())
        m_tray.SetBalloon("お知らせ", "タスクトレイに格納しました");
    else
        m_tray.SetBalloon("Info", "In the TaskTray");
    m_tray.Notify(NIM_ADD);
}

void CBaseDialog::OnDropFile(CString) {}

BOOL CBaseDialog::Redraw() {
    InvalidateRect(nullptr, TRUE);
    return TRUE;
}

BOOL CBaseDialog::CreateModeless(CWnd* pParent) {
    // A top-level dialog has no owner, neither the constructor's parent nor the application's
    // main window. Whether a child-mode dialog is a child window is up to its template's style.
    m_nIDTemplate = m_nTemplateID;
    const BOOL created = CreateFromTemplate(m_bChild ? pParent : nullptr, false);
    if (created && m_bChild)
        ModifyStyle(WS_CAPTION | WS_THICKFRAME, 0);
    return created;
}

BOOL CBaseDialog::IsSysCloseEnabled() {
    return m_bSysClose;
}

void CBaseDialog::ChangeMenu(UINT nIDMenu) {
    CMenu loaded;
    loaded.LoadMenu(nIDMenu);
    CMenu* old = GetMenu();
    // The window keeps the new menu: its permanent wrapper, not the local object.
    SetMenu(CMenu::FromHandle(loaded.Detach()));
    if (old)
        old->DestroyMenu();
}

void CBaseDialog::SetItemText(UINT nID, CString strText, BOOL bFit) {
    if (!AfxIsUiThread()) {
        // A worker: the dialog's thread does the work while the caller waits.
        AfxCallInWindowThread(m_hWnd, [&] { SetItemText(nID, strText, bFit); });
        return;
    }
    CWnd* item = GetDlgItem(static_cast<int>(nID));
    if (!item)
        return;
    item->SetWindowText(strText);
    if (!bFit)
        return;
    const CSize text = GetTextSize(this, strText);
    CRect rect;
    item->GetWindowRect(&rect);
    if (rect.Width() < text.cx + 7)
        rect.right = rect.left + text.cx + 7;
    if (rect.Height() < text.cy)
        rect.bottom = rect.top + text.cy;
    CRect window;
    GetWindowRect(&window);
    rect.right = std::min(rect.right, window.right);
    rect.bottom = std::min(rect.bottom, window.bottom);
    ScreenToClient(&rect);
    item->MoveWindow(&rect, TRUE);
}

void CBaseDialog::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    if (!m_pParent || m_bChild)
        return;
    m_pParent->ShowWindow(cx != 0 || cy != 0 ? SW_SHOW : SW_HIDE);
    m_pParent->PostMessage(WM_SIZE, SIZE_RESTORED,
                           MAKELPARAM(static_cast<WORD>(cx), static_cast<WORD>(cy)));
}

LRESULT CBaseDialog::OnPostInit(WPARAM, LPARAM) {
    return 0;
}

void CBaseDialog::InitTheme() {
    EnableDialogTexture(m_hWnd);
}

void CBaseDialog::OnSysCommand(UINT nID, LPARAM lParam) {
    const UINT command = LOWORD(nID);
    if (command == ID_HELP || command == ID_APP_ABOUT) {
        PostMessage(WM_COMMAND, command, 0);
        return;
    }
    if ((nID & 0xFFF0) == SC_CLOSE) {
        if (m_bSysClose)
            SendMessage(WM_CLOSE, 0, 0);
        return;
    }
    CDialog::OnSysCommand(nID, lParam);
}

void CBaseDialog::OnMouseMove(UINT nFlags, CPoint point) {
    if (nFlags == MK_LBUTTON) {
        ::ReleaseCapture();
        // The window system then moves the window with the mouse, as by its caption.
        if (m_bChild) {
            if (m_pParent)
                m_pParent->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, 0);
        } else {
            SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, 0);
        }
    }
    CDialog::OnMouseMove(nFlags, point);
}

void CBaseDialog::OnClose() {
    // The close goes on also when the exchange fails; the exchange has shown its message.
    UpdateData(TRUE);
    SendMessage(WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(1, 1));
    EndDialog(IDCANCEL);
}

void CBaseDialog::OnDropFiles(HDROP hDropInfo) {
    SetForegroundWindow();
    const UINT count = DragQueryFileA(hDropInfo, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        char name[kDropNameBuffer] = {};
        DragQueryFileA(hDropInfo, i, name, kDropNameBuffer);
        OnDropFile(CString(name));
    }
    DragFinish(hDropInfo);
    CDialog::OnDropFiles(hDropInfo);
}

void CBaseDialog::OnContextMenu(CWnd*, CPoint) {
    // The menu opens at the mouse pointer; the message's own position is not used.
    POINT cursor{};
    ::GetCursorPos(&cursor);
    if (!m_bSysMenu)
        return;
    if (CMenu* menu = GetSystemMenu(FALSE))
        menu->TrackPopupMenu(TPM_LEFTALIGN, cursor.x, cursor.y, this);
}

BOOL CBaseDialog::OnToolTipNeedText(UINT, NMHDR* pNMHDR, LRESULT*) {
    auto* info = reinterpret_cast<TOOLTIPTEXTA*>(pNMHDR);
    m_strToolTip.Empty();
    info->lpszText = const_cast<LPSTR>(m_strToolTip.GetString());
    if (!(info->uFlags & TTF_IDISHWND))
        return FALSE;
    const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(pNMHDR->idFrom));
    // Labels without an identifier of their own (IDC_STATIC) are no tools: the lookup would find
    // the first of them and show its text over another.
    if (id == IDC_STATIC)
        return FALSE;
    CWnd* control = GetDlgItem(id);
    if (!control)
        return FALSE;
    control->GetWindowText(m_strToolTip);
    if (m_strToolTip.IsEmpty())
        return FALSE;
    info->lpszText = const_cast<LPSTR>(m_strToolTip.GetString());
    return TRUE;
}
