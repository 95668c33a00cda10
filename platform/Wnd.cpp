// Windows: message maps and their dispatch, CWnd over its native window, the window-handle calls.
#include "Wnd.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>

#include "Dc.h"
#include "Dialog.h"
#include "Menu.h"
#include "QueuedCall.h"
#include "WinApp.h"
#include "WndCall.h"
#include "WndImpl.h"

// Text crosses between the two string types as UTF-8, here and back in AfxC. A null pointer
// becomes an empty string, so callers can pass an optional caption straight through.
QString AfxQ(const char* text) {
    return QString::fromUtf8(text ? text : "");
}
CString AfxC(const QString& text) {
    return CString(text.toUtf8().toStdString());
}
// Copies the text while dropping each '&' that has a character after it and keeping that character
// as it is. "&File" becomes "File" and "A && B" becomes "A & B", because the second '&' is copied
// without being tested. A lone '&' at the very end stays.
QString AfxStripPrefix(const QString& text) {
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

// ---- Message maps -------------------------------------------------------------------------
const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}
// The root of each map chain. Its entry with nMessage 0 is the end mark that stops the scan in
// DispatchMapMessage, and its null base function stops the climb to further maps.
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

// Searches the most derived map first, then each base map, and stops at the first entry whose
// handler returns nonzero. A handler that returns FALSE has declined, so the search goes on with
// later entries and base classes. *pResult is written when a handler accepts and is otherwise left
// as the caller set it.
BOOL CCmdTarget::DispatchMapMessage(UINT message, UINT code, UINT id, WPARAM wParam, LPARAM lParam,
                                    LRESULT* pResult) {
    // Commands and notifications match on code and on an id range, so an entry with nID 100 and
    // nLastID 110 takes id 105 but not 111. Other messages ignore the id.
    const bool byCode = message == WM_COMMAND || message == WM_NOTIFY;
    const bool reflected = message >= WM_REFLECT_BASE;
    for (const AFX_MSGMAP* map = GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nMessage; ++e) {
            if (e->nMessage != message)
                continue;
            if (byCode && (e->nCode != code || id < e->nID || id > e->nLastID))
                continue;
            // A reflected message is handled by the control that sent it, so the code alone
            // decides and no id is compared.
            if (reflected && e->nCode != code)
                continue;
            LRESULT result = 0;
            if (e->pfn(this, wParam, lParam, &result)) {
                if (pResult)
                    *pResult = result;
                return TRUE;
            }
        }
        if (!map->pfnGetBaseMap)
            break;
    }
    return FALSE;
}

// Rebuilds wParam from the id and code, since handlers receive the raw message parameters. lParam
// is 0, so a command routed this way carries no control handle.
BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, LRESULT* pResult) {
    return DispatchMapMessage(WM_COMMAND, static_cast<UINT>(nCode), nID,
                              MAKEWPARAM(static_cast<WORD>(nID), static_cast<WORD>(nCode)), 0,
                              pResult);
}

// CWnd's map is empty: its default handlers are reached through DefWindowProc.
const AFX_MSGMAP* CWnd::GetMessageMap() const {
    return GetThisMessageMap();
}
const AFX_MSGMAP* CWnd::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    // The base link makes a search that finds nothing in CWnd go on to CCmdTarget's map, where the
    // chain ends.
    static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, &entries[0]};
    return &map;
}

// ---- The message being dispatched, for Default() ------------------------------------------
namespace {
// Points into the stack frame of the innermost WindowProc running on this thread, and is null when
// none is running.
thread_local MSG* t_currentMsg = nullptr;
// Set by OnWndMsg around a colour message. Outside such a dispatch CtlColorKind reports the dialog
// kind.
thread_local UINT t_ctlColorKind = CTLCOLOR_DLG;

// Makes a message current for as long as the object lives. Handlers often send further messages,
// so the previous pointer is put back on leaving, and Default() in the outer handler finds its own
// message again.
struct CurrentMsg {
    MSG msg;
    MSG* saved;
    CurrentMsg(HWND h, UINT m, WPARAM w, LPARAM l) : saved(t_currentMsg) {
        msg.hwnd = h, msg.message = m, msg.wParam = w, msg.lParam = l;
        t_currentMsg = &msg;
    }
    ~CurrentMsg() { t_currentMsg = saved; }
};
} // namespace

UINT CWnd::CtlColorKind() {
    return t_ctlColorKind;
}

// ---- CWnd ---------------------------------------------------------------------------------
CWnd::CWnd() = default;

// Destroys the native window along with the object if this object is still the attached one, the
// window owns its widget and destruction has not begun. In the other cases the window outlives the
// object, or is already being torn down, and just the link between them is cut. Derived parts are
// gone by now, so virtual calls on this object end in CWnd's versions.
CWnd::~CWnd() {
    if (!m_hWnd)
        return;
    AfxWindow* a = AfxWindow::FromHandle(m_hWnd);
    if (!a)
        return;
    if (a->AttachedWnd() == this && a->m_ownsWidget && !a->m_destroying) {
        DestroyWindow();
        return;
    }
    a->Detach(this);
    m_hWnd = nullptr;
}

AfxWindow* CWnd::GetAfxWindow() const {
    return AfxWindow::FromHandle(m_hWnd);
}

// Gives null for a handle that is not a live window, so the result must be checked before use.
CWnd* CWnd::FromHandle(HWND hWnd) {
    AfxWindow* a = AfxWindow::FromHandle(hWnd);
    return a ? a->Wnd() : nullptr;
}

BOOL CWnd::Attach(HWND hWnd) {
    AfxWindow* a = AfxWindow::FromHandle(hWnd);
    if (!a)
        return FALSE;
    a->Attach(this);
    return TRUE;
}

// Separates the object from the window without destroying it, and hands the handle back to the
// caller. m_hWnd is cleared even if the window has already gone.
HWND CWnd::Detach() {
    HWND h = m_hWnd;
    if (AfxWindow* a = GetAfxWindow())
        a->Detach(this);
    m_hWnd = nullptr;
    return h;
}

// Attaches this object to a window that already exists. PreSubclassWindow runs before the
// attachment is made, so during that call the window is not yet linked to this object through
// Attach.
BOOL CWnd::SubclassWindow(HWND hWnd) {
    AfxWindow* a = AfxWindow::FromHandle(hWnd);
    if (!a)
        return FALSE;
    m_hWnd = hWnd; // PreSubclassWindow sees the window already
    PreSubclassWindow();
    a->Attach(this);
    return TRUE;
}

// A null parent or an id with no matching child yields a null handle, and so FALSE with nothing
// attached.
BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    HWND h = ::GetDlgItem(pParent ? pParent->m_hWnd : nullptr, static_cast<int>(nID));
    return h ? SubclassWindow(h) : FALSE;
}

// Builds a widget and its AfxWindow, then attaches this object before the title, geometry and show
// calls, so that it is in place for the messages they may cause. The class name and the creation
// parameter are ignored.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID) {
    AfxWindow* parent = AfxWindow::FromHandle(hWndParent);
    // WS_CHILD counts only if the parent handle is live. Without a live parent the window becomes
    // a frameless top-level one with id 0.
    const bool child = (dwStyle & WS_CHILD) && parent;
    auto* widget = new QWidget(child ? parent->Widget() : nullptr,
                               child ? Qt::Widget : Qt::Window | Qt::FramelessWindowHint);
    // For a child, the menu argument carries the control id, as in the Win32 call.
    const int id = child ? static_cast<int>(reinterpret_cast<std::uintptr_t>(nIDorHMenu)) : 0;
    auto* a = new AfxWindow(widget, AfxKind::Window, id, dwStyle, dwExStyle);
    // Ownership is what lets the destructor take the widget down with the object.
    a->m_ownsWidget = true;
    a->Attach(this);
    widget->setWindowTitle(AfxQ(lpszWindowName));
    widget->setGeometry(x, y, nWidth, nHeight);
    // A popup without a caption must not take the activation from the window the user is working
    // in when it appears.
    if (!child && (dwStyle & (WS_POPUP | WS_CHILD)) && !(dwStyle & WS_CAPTION))
        widget->setAttribute(Qt::WA_ShowWithoutActivating);
    if (dwStyle & WS_VISIBLE) {
        widget->show();
        // A visible top-level window is on the screen when it has been created, so that what
        // is drawn on it at once is seen: the window system's exposure is waited for (input
        // stays queued meanwhile).
        if (!child && widget->windowHandle()) {
            QElapsedTimer waited;
            waited.start();
            // The wait is capped at one second, so a window that is never exposed cannot hang its
            // creator. Each pass handles events for at most 10 ms before the condition is tested
            // again.
            while (!widget->windowHandle()->isExposed() && waited.elapsed() < 1000)
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        }
    }
    return TRUE;
}

// Runs the teardown in a fixed order: mark, WM_DESTROY, PostNcDestroy, then the widget. WM_DESTROY
// goes out while the child widgets still exist, so a handler can still read its controls.
BOOL CWnd::DestroyWindow() {
    AfxWindow* a = GetAfxWindow();
    if (!a)
        return FALSE;
    // A handler that calls DestroyWindow again during the teardown gets TRUE at once, and the
    // sequence does not start a second time.
    if (a->m_destroying)
        return TRUE;
    a->m_destroying = true;
    // The handlers called below may delete the widget themselves. QPointer then turns null, and
    // the widget is not deleted twice.
    QPointer<QWidget> widget = a->Widget();
    a->Send(WM_DESTROY, 0, 0);
    PostNcDestroy();
    if (widget) {
        // Marks all descendants before the widget goes. A CWnd destroyed from here on then takes
        // the detaching path in its destructor and does not start a DestroyWindow of its own
        // inside the parent's deletion.
        for (QWidget* child : widget->findChildren<QWidget*>())
            if (AfxWindow* c = AfxWindow::FromWidget(child))
                c->m_destroying = true;
        widget->hide();
        delete widget.data(); // deletes the child widgets and every native window with them
    }
    m_hWnd = nullptr;
    return TRUE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}
LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessage(::GetDlgItem(m_hWnd, nID), message, wParam, lParam);
}

// Entry point for a message: the maps get it first, and the default handling runs if OnWndMsg
// reports it unhandled. The message is recorded first so that a handler can pass it on with
// Default().
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    CurrentMsg current(m_hWnd, message, wParam, lParam);
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

// Sorts messages by how they find their handler. Commands and notifications go through their own
// virtual methods, colour messages share one map key, and the rest are looked up by message
// number.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *pResult = 0;
        return TRUE;
    }
    if (message == WM_NOTIFY)
        return OnNotify(wParam, lParam, pResult);
    // The seven colour messages are all looked up as WM_CTLCOLOR, and the offset from the first
    // gives the control kind. WM_CTLCOLORDLG (0x136) minus WM_CTLCOLORMSGBOX (0x132) is 4, which
    // is CTLCOLOR_DLG. The old kind is restored afterwards because a handler can cause another
    // colour message.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        const UINT saved = t_ctlColorKind;
        t_ctlColorKind = message - WM_CTLCOLORMSGBOX;
        BOOL handled = DispatchMapMessage(WM_CTLCOLOR, 0, 0, wParam, lParam, pResult);
        t_ctlColorKind = saved;
        return handled;
    }
    // The parent's own map has the first say on drawing an item. If it declines, the control named
    // in the structure is asked to draw itself.
    if (message == WM_DRAWITEM) {
        if (DispatchMapMessage(message, 0, 0, wParam, lParam, pResult))
            return TRUE;
        auto* dis = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
        AfxWindow* child = dis ? AfxWindow::FromHandle(dis->hwndItem) : nullptr;
        return child && child->Wnd()->OnChildNotify(message, wParam, lParam, pResult);
    }
    return DispatchMapMessage(message, 0, 0, wParam, lParam, pResult);
}

// Offers a control's notification to the control itself first, and if it accepts, the parent's
// handlers do not see it. What remains goes to OnCmdMsg, so an override there can route commands
// to other targets.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    HWND control = reinterpret_cast<HWND>(lParam);
    if (control) {
        AfxWindow* c = AfxWindow::FromHandle(control);
        if (c && c->Wnd() != this && c->Wnd()->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr))
            return TRUE;
    } else if (code == 1) {
        code = 0; // an accelerator is a command
    }
    return OnCmdMsg(id, static_cast<int>(code), nullptr);
}

// Uses the same order as OnCommand, the sending control before the parent. The code is taken from
// the header and the id from wParam, and the map is searched directly without passing through
// OnCmdMsg.
BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr)
        return FALSE;
    if (hdr->hwndFrom) {
        AfxWindow* c = AfxWindow::FromHandle(hdr->hwndFrom);
        if (c && c->Wnd() != this && c->Wnd()->OnChildNotify(WM_NOTIFY, wParam, lParam, pResult))
            return TRUE;
    }
    return DispatchMapMessage(WM_NOTIFY, hdr->code, static_cast<UINT>(wParam), wParam, lParam,
                              pResult);
}

// Called on the control for a message its parent received. The message number is raised by
// WM_REFLECT_BASE, so that a control's entry for its own notification stays distinct from an entry
// for one coming from its children. Item drawing is declined here, which leaves it to an override.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    LRESULT r = 0;
    if (message == WM_COMMAND)
        return DispatchMapMessage(WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), 0, wParam, lParam,
                                  pResult ? pResult : &r);
    if (message == WM_NOTIFY) {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        return hdr && DispatchMapMessage(WM_REFLECT_BASE + WM_NOTIFY, hdr->code, 0, wParam, lParam,
                                         pResult ? pResult : &r);
    }
    return FALSE;
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

// Goes straight to the native window's default handling, past the maps. A message for a window
// that is gone gives 0.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    AfxWindow* a = GetAfxWindow();
    return a ? a->DefProc(message, wParam, lParam) : 0;
}

// Repeats the message as it arrived, so changes a handler made to its own arguments have no
// effect. Because the maps are bypassed, the calling handler is not entered again. Outside a
// dispatch it returns 0.
LRESULT CWnd::Default() {
    MSG* m = t_currentMsg;
    if (!m)
        return 0;
    return DefWindowProc(m->message, m->wParam, m->lParam);
}

// Default handlers: each passes the message being dispatched on to the default handling.
void CWnd::OnSysCommand(UINT, LPARAM) {
    Default();
}
void CWnd::OnClose() {
    Default();
}
void CWnd::OnDestroy() {
    Default();
}
void CWnd::OnSize(UINT, int, int) {
    Default();
}
void CWnd::OnPaint() {
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnDropFiles(HDROP) {
    Default();
}
void CWnd::OnContextMenu(CWnd*, CPoint) {
    Default();
}
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) {
    return reinterpret_cast<HBRUSH>(Default());
}
// Needed when a derived class handles WM_DRAWITEM and then calls this base version: the entry in
// its map has ended the search in OnWndMsg, so the control would otherwise never be asked.
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct) {
    AfxWindow* child =
        lpDrawItemStruct ? AfxWindow::FromHandle(lpDrawItemStruct->hwndItem) : nullptr;
    if (child)
        child->Wnd()->OnChildNotify(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(lpDrawItemStruct),
                                    nullptr);
}
void CWnd::OnChar(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnMouseLeave() {
    Default();
}
void CWnd::OnSetFocus(CWnd*) {
    Default();
}
void CWnd::OnKillFocus(CWnd*) {
    Default();
}
void CWnd::OnTimer(UINT_PTR) {
    Default();
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) {
    return static_cast<BOOL>(Default());
}

// ---- Window-handle calls (any thread; a worker's change waits for the window's thread) ------
BOOL IsWindow(HWND hWnd) {
    return AfxWindow::FromHandle(hWnd) != nullptr;
}

// The widget and the WS_DISABLED bit are changed together, because IsWindowEnabled reads both. On
// another thread the function calls itself again in the window's thread, and the result stays
// FALSE if the window is gone.
BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
    // Returns whether the window was disabled before, as on Windows.
    if (!AfxIsUiThread()) {
        BOOL was = FALSE;
        AfxCallInWindowThread(hWnd, [&] { was = EnableWindow(hWnd, bEnable); });
        return was;
    }
    AfxWindow* a = AfxWindow::FromHandle(hWnd);
    if (!a || !a->Widget())
        return FALSE;
    const BOOL wasDisabled = !a->Widget()->isEnabled();
    AfxEnableWidget(a->Widget(), bEnable != FALSE);
    if (bEnable)
        a->m_style &= ~WS_DISABLED;
    else
        a->m_style |= WS_DISABLED;
    return wasDisabled;
}

// Both the style bit and the widget must agree. Qt also reports a widget as disabled when its
// parent is, so a child of a disabled window counts as disabled although its own bit is clear.
BOOL IsWindowEnabled(HWND hWnd) {
    if (!AfxIsUiThread()) {
        BOOL enabled = FALSE;
        AfxCallInWindowThread(hWnd, [&] { enabled = IsWindowEnabled(hWnd); });
        return enabled;
    }
    AfxWindow* a = AfxWindow::FromHandle(hWnd);
    return a && !(a->m_style & WS_DISABLED) && (!a->Widget() || a->Widget()->isEnabled());
}

int GetDlgCtrlID(HWND hWnd) {
    AfxWindow* a = AfxWindow::FromHandle(hWnd);
    return a ? a->m_id : 0;
}

HWND GetDlgItem(HWND hDlg, int nID) {
    // Safe from any thread: the child table is kept under the registry lock.
    std::shared_lock lock(AfxWindowsLock());
    auto* d = reinterpret_cast<AfxWindow*>(hDlg);
    // The handle is a plain pointer that may be stale, so it is looked up among the live windows
    // before being dereferenced. The lock is held through the loop, which keeps the child list
    // from changing meanwhile.
    if (!hDlg || !AfxIsLiveWindowLocked(d))
        return nullptr;
    // Looks at direct children only, and the first one wins if an id occurs twice.
    for (AfxWindow* c : d->m_children)
        if (c->m_id == nID)
            return c->Handle();
    return nullptr;
}

HWND GetParent(HWND hWnd) {
    AfxWindow* a = AfxWindow::FromHandle(hWnd);
    if (!a || !a->Widget() || !a->Widget()->parentWidget())
        return nullptr;
    // A top-level widget answers with the whole window that owns it, even if its Qt parent is some
    // control inside that window. A child answers with its immediate parent.
    QWidget* p = a->Widget()->isWindow() ? a->Widget()->parentWidget()->window()
                                         : a->Widget()->parentWidget();
    AfxWindow* pa = AfxWindow::FromWidget(p);
    return pa ? pa->Handle() : nullptr;
}

// Text travels as messages, so a window class that handles WM_SETTEXT or WM_GETTEXT itself is
// respected.
BOOL SetWindowText(HWND hWnd, LPCTSTR text) {
    return static_cast<BOOL>(SendMessage(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}
int GetWindowText(HWND hWnd, LPTSTR buffer, int maxCount) {
    return static_cast<int>(SendMessage(hWnd, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                        reinterpret_cast<LPARAM>(buffer)));
}

LONG GetWindowLong(HWND hWnd, int index) {
    AfxWindow* a = AfxWindow::FromHandle(hWnd);
    if (!a)
        return 0;
    switch (index) {
    case GWL_STYLE: {
        DWORD s = a->m_style;
        // WS_VISIBLE is the window's own flag: a child of a dialog not yet shown still has it.
        if (a->Widget() && !a->Widget()->isHidden())
            s |= WS_VISIBLE;
        else
            s &= ~WS_VISIBLE;
        return static_cast<LONG>(s);
    }
    case GWL_EXSTYLE:
        return static_cast<LONG>(a->m_exStyle);
    case GWL_ID:
        return a->m_id;
    default:
        return 0;
    }
}

// Returns the previous value, with 0 also standing for a dead window or an unsupported index,
// which changes nothing.
LONG SetWindowLong(HWND hWnd, int index, LONG value) {
    AfxWindow* a = AfxWindow::FromHandle(hWnd);
    if (!a)
        return 0;
    LONG old = GetWindowLong(hWnd, index);
    if (index == GWL_STYLE) {
        // The stored bits are kept apart from the returned value, which has WS_VISIBLE adjusted to
        // the widget's state. AfxApplyStyle gets the stored ones to compare with.
        const DWORD before = a->m_style;
        a->m_style = static_cast<DWORD>(value);
        AfxApplyStyle(a, before);
    } else if (index == GWL_EXSTYLE) {
        a->m_exStyle = static_cast<DWORD>(value);
    } else if (index == GWL_ID) {
        a->m_id = value;
    }
    return old;
}

// ---- Children, text, state and geometry: thin layers over messages and the widget ---------
CWnd* CWnd::GetDlgItem(int nID) const {
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}
int CWnd::GetDlgCtrlID() const {
    return ::GetDlgCtrlID(m_hWnd);
}
void CWnd::SetDlgCtrlID(int nID) {
    if (AfxWindow* a = GetAfxWindow())
        a->m_id = nID;
}
CWnd* CWnd::GetParent() const {
    return FromHandle(::GetParent(m_hWnd));
}
// A window that is itself top-level gets itself back, since QWidget::window() returns the widget
// in that case.
CWnd* CWnd::GetTopLevelParent() const {
    AfxWindow* a = GetAfxWindow();
    if (!a || !a->Widget())
        return nullptr;
    return FromHandle(AfxWindow::FromWidget(a->Widget()->window())
                          ? AfxWindow::FromWidget(a->Widget()->window())->Handle()
                          : nullptr);
}

void CWnd::SetWindowText(LPCTSTR lpszString) {
    ::SetWindowText(m_hWnd, lpszString);
}
int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const {
    return ::GetWindowText(m_hWnd, lpszStringBuf, nMaxCount);
}
void CWnd::GetWindowText(CString& rString) const {
    // The extra character is for the terminating null, which the count passed to WM_GETTEXT
    // includes.
    const int n = GetWindowTextLength();
    char* buf = rString.GetBuffer(n + 1);
    ::GetWindowText(m_hWnd, buf, n + 1);
    rString.ReleaseBuffer();
}
int CWnd::GetWindowTextLength() const {
    return static_cast<int>(::SendMessage(m_hWnd, WM_GETTEXTLENGTH, 0, 0));
}
void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString) {
    ::SetWindowText(::GetDlgItem(m_hWnd, nID), lpszString);
}
// The string is emptied first, so a missing control gives an empty text and length 0, not the
// caller's old content.
int CWnd::GetDlgItemText(int nID, CString& rString) const {
    rString.Empty();
    if (CWnd* w = GetDlgItem(nID))
        w->GetWindowText(rString);
    return rString.GetLength();
}
// The same bits read differently by sign: 0xFFFFFFFF is written as -1 if bSigned is set and as
// 4294967295 if not.
void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) {
    CString s;
    if (bSigned)
        s.Format("%d", static_cast<int>(nValue));
    else
        s.Format("%u", nValue);
    SetDlgItemText(nID, s);
}
// Accepts one decimal number with blanks around it and nothing else. " 42 " gives 42, while "42x",
// an empty field or a number out of range give 0 with *lpTrans FALSE. That flag is the way to tell
// a failure from a real 0.
UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const {
    CString s;
    GetDlgItemText(nID, s);
    const char* p = s.GetString();
    while (*p == ' ' || *p == '\t')
        ++p;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an older error would
    // otherwise be taken for this call's.
    errno = 0;
    long long v = std::strtoll(p, &end, 10);
    bool ok = end != p && errno == 0;
    while (ok && (*end == ' ' || *end == '\t'))
        ++end;
    // The 64-bit value is checked against the 32-bit range asked for. "-5" is refused as unsigned,
    // and as signed it is returned as 4294967291, which the caller casts back to int.
    ok = ok && *end == '\0' &&
         (bSigned ? (v >= INT32_MIN && v <= INT32_MAX) : (v >= 0 && v <= UINT32_MAX));
    if (lpTrans)
        *lpTrans = ok;
    return ok ? static_cast<UINT>(v) : 0;
}
void CWnd::CheckDlgButton(int nID, UINT nCheck) {
    SendDlgItemMessage(nID, BM_SETCHECK, nCheck);
}
UINT CWnd::IsDlgButtonChecked(int nID) const {
    return static_cast<UINT>(SendDlgItemMessage(nID, BM_GETCHECK));
}

BOOL CWnd::EnableWindow(BOOL bEnable) {
    return ::EnableWindow(m_hWnd, bEnable);
}
BOOL CWnd::IsWindowEnabled() const {
    return ::IsWindowEnabled(m_hWnd);
}

// The remaining calls touch the widget: they run on the window's thread (AfxCallInWindowThread),
// and give a default result for a window that is gone.
template <typename F> static auto OnWindowThread(HWND hWnd, F&& f) -> decltype(f()) {
    decltype(f()) r{};
    AfxCallInWindowThread(hWnd, [&] { r = f(); });
    return r;
}

// True only if the parents are shown as well. This differs from WS_VISIBLE in GetStyle, which a
// child of a hidden dialog can still have.
BOOL CWnd::IsWindowVisible() const {
    return OnWindowThread(m_hWnd, [this]() -> BOOL {
        AfxWindow* a = GetAfxWindow();
        return a && a->Widget() && a->Widget()->isVisible();
    });
}

BOOL CWnd::ShowWindow(int nCmdShow) {
    return OnWindowThread(m_hWnd, [this, nCmdShow]() -> BOOL {
        AfxWindow* a = GetAfxWindow();
        if (!a || !a->Widget())
            return FALSE;
        QWidget* w = a->Widget();
        // Read before the switch, because the return value tells whether the window was visible
        // beforehand, not whether the call worked.
        const BOOL was = w->isVisible();
        switch (nCmdShow) {
        case SW_HIDE:
            w->hide();
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
            w->showMinimized();
            break;
        case SW_SHOWMAXIMIZED:
            w->showMaximized();
            break;
        case SW_RESTORE:
            w->showNormal();
            break;
        default:
            w->show();
            break;
        }
        return was;
    });
}

static QRect FrameRectOf(const QWidget* w) {
    if (w->isWindow())
        return w->frameGeometry();
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

void CWnd::GetWindowRect(LPRECT lpRect) const {
    *lpRect = OnWindowThread(m_hWnd, [this]() {
        RECT r{};
        AfxWindow* a = GetAfxWindow();
        if (a && a->Widget()) {
            QRect q = FrameRectOf(a->Widget());
            // The right and bottom edges lie one past the last pixel. QRect::right() is one less,
            // so they are computed: left 10 and width 100 give 110, where right() would give 109.
            r = {q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
        }
        return r;
    });
}

void CWnd::GetClientRect(LPRECT lpRect) const {
    *lpRect = OnWindowThread(m_hWnd, [this]() {
        RECT r{};
        AfxWindow* a = GetAfxWindow();
        if (a && a->Widget())
            r = {0, 0, a->Widget()->width(), a->Widget()->height()};
        return r;
    });
}

void CWnd::ClientToScreen(LPPOINT p) const {
    AfxWindow* a = GetAfxWindow();
    if (!a || !a->Widget())
        return;
    QPoint q = a->Widget()->mapToGlobal(QPoint(p->x, p->y));
    p->x = q.x(), p->y = q.y();
}
// Maps the two corners separately through the point version. If the window is gone, the points and
// so the rectangle stay unchanged.
void CWnd::ClientToScreen(LPRECT r) const {
    POINT tl{r->left, r->top}, br{r->right, r->bottom};
    ClientToScreen(&tl);
    ClientToScreen(&br);
    *r = {tl.x, tl.y, br.x, br.y};
}
void CWnd::ScreenToClient(LPPOINT p) const {
    AfxWindow* a = GetAfxWindow();
    if (!a || !a->Widget())
        return;
    QPoint q = a->Widget()->mapFromGlobal(QPoint(p->x, p->y));
    p->x = q.x(), p->y = q.y();
}
void CWnd::ScreenToClient(LPRECT r) const {
    POINT tl{r->left, r->top}, br{r->right, r->bottom};
    ScreenToClient(&tl);
    ScreenToClient(&br);
    *r = {tl.x, tl.y, br.x, br.y};
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    AfxCallInWindowThread(m_hWnd, [&] {
        AfxWindow* a = GetAfxWindow();
        if (!a || !a->Widget())
            return;
        QWidget* w = a->Widget();
        if (w->isWindow()) {
            // Window coordinates include the frame, as on Windows.
            const QRect frame = w->frameGeometry(), client = w->geometry();
            // Qt resizes the client area, so the frame's share is taken off first. With a frame of
            // 816 by 639 around a client of 800 by 600, a request for 400 by 300 resizes the
            // client to 384 by 261. The floor at 0 covers sizes smaller than the frame.
            const int dw = frame.width() - client.width(), dh = frame.height() - client.height();
            w->move(x, y);
            w->resize(std::max(0, nWidth - dw), std::max(0, nHeight - dh));
        } else {
            // A child has no frame here, and its position is relative to its parent.
            w->setGeometry(x, y, nWidth, nHeight);
        }
        if (bRepaint)
            w->update();
    });
}
void CWnd::MoveWindow(LPCRECT r, BOOL bRepaint) {
    MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, bRepaint);
}

DWORD CWnd::GetStyle() const {
    return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_STYLE));
}
DWORD CWnd::GetExStyle() const {
    return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_EXSTYLE));
}
BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT) {
    const DWORD old = GetStyle();
    // Bits are added after the removal, so a bit named in both ends up set. The style is written
    // back even if nothing changed, and the return value tells whether it did.
    const DWORD now = (old & ~dwRemove) | dwAdd;
    ::SetWindowLong(m_hWnd, GWL_STYLE, static_cast<LONG>(now));
    return old != now;
}

void CWnd::Invalidate(BOOL bErase) {
    InvalidateRect(nullptr, bErase);
}
// Schedules a repaint for later, and several requests may be merged into one. A null rectangle
// means the whole window, and the erase flag is ignored.
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL) {
    AfxCallInWindowThread(m_hWnd, [&] {
        AfxWindow* a = GetAfxWindow();
        if (!a || !a->Widget())
            return;
        if (lpRect)
            a->Widget()->update(QRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                                      lpRect->bottom - lpRect->top));
        else
            a->Widget()->update();
    });
}
void CWnd::UpdateWindow() {
    AfxCallInWindowThread(m_hWnd, [&] {
        // repaint() draws before it returns, unlike the update() behind InvalidateRect.
        if (AfxWindow* a = GetAfxWindow(); a && a->Widget())
            a->Widget()->repaint();
    });
}

CWnd* CWnd::SetFocus() {
    // Must be read before the focus moves, or it would name the new holder.
    CWnd* old = GetFocus();
    AfxCallInWindowThread(m_hWnd, [&] {
        if (AfxWindow* a = GetAfxWindow(); a && a->Widget())
            a->Widget()->setFocus(Qt::OtherFocusReason);
    });
    return old;
}
CWnd* CWnd::GetFocus() {
    return FromHandle(::GetFocus());
}
BOOL CWnd::SetForegroundWindow() {
    return ::SetForegroundWindow(m_hWnd);
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}
HICON CWnd::GetIcon(BOOL bBigIcon) const {
    return reinterpret_cast<HICON>(SendMessage(WM_GETICON, bBigIcon ? ICON_BIG : ICON_SMALL, 0));
}
int CWnd::SetWindowRgn(HRGN hRgn, BOOL bRedraw) {
    return ::SetWindowRgn(m_hWnd, hRgn, bRedraw);
}

// A null font sends a null handle. The redraw flag in the message is fixed at TRUE, whatever the
// caller passes.
void CWnd::SetFont(CFont* pFont, BOOL) {
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? pFont->m_hObject : nullptr), TRUE);
}
CFont* CWnd::GetFont() const {
    return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
}
CDC* CWnd::GetDC() {
    return CDC::FromHandle(::GetDC(m_hWnd));
}
// Counterpart of GetDC: it passes back the handle inside the CDC, or null if no CDC is given.
int CWnd::ReleaseDC(CDC* pDC) {
    return ::ReleaseDC(m_hWnd, pDC ? pDC->m_hDC : nullptr);
}

void CWnd::DoDataExchange(CDataExchange*) {}
