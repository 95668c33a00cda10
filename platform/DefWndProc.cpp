// The default window procedure: what each class of window does with a message its map leaves
// to DefWindowProc (texts, system commands, icons, fonts, colour requests, and the buttons',
// edits', statics' and progress bars' own messages).
#include "WndImpl.h"

#include <QAbstractButton>
#include <QCursor>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <algorithm>
#include <cstring>
#include <span>

// Carries out the default handling of window messages by finding a small handler in a table and
// running it on the Qt widget. DefProc first settles messages made from a Qt event, then searches
// the table common to all windows, then the one for the window's kind; a message in neither gives
// 0. As the common table is searched first, a class table can add messages but not replace a
// common one. Check marks and progress values are also kept in m_state; ApplyProgress clears
// posPending before reading pos, so a request raised after the clear is not lost.
void AfxWindow::ApplyProgress() {
    m_state->posPending.store(false);
    if (auto* p = qobject_cast<QProgressBar*>(m_widget.data()))
        p->setValue(m_state->pos.load());
}

namespace {
// The default handling of one message by one class of window. Each handler is given the widget,
// which DefProc has found alive.
using Handler = LRESULT (*)(AfxWindow& a, QWidget* w, UINT message, WPARAM wParam, LPARAM lParam);
struct HandlerEntry {
    UINT message;
    Handler handler;
};

Handler FindHandler(std::span<const HandlerEntry> table, UINT message) {
    for (const HandlerEntry& e : table)
        if (e.message == message)
            return e.handler;
    return nullptr;
}

// ---- Every class of window -----------------------------------------------------------------
LRESULT OnSetText(AfxWindow& a, QWidget* w, UINT, WPARAM, LPARAM lParam) {
    const QString text = AfxQ(reinterpret_cast<const char*>(lParam));
    // Keeps the text as it was given. A static may show it with its prefixes stripped, and
    // WindowText reads this property to return the original.
    w->setProperty("afxText", text);
    // The casts below are unchecked, so m_kind must agree with the widget's real class.
    switch (a.m_kind) {
    case AfxKind::PushButton:
    case AfxKind::CheckBox:
    case AfxKind::RadioButton:
        static_cast<QAbstractButton*>(w)->setText(text);
        break;
    case AfxKind::GroupBox:
        static_cast<QGroupBox*>(w)->setTitle(text);
        break;
    case AfxKind::Edit:
        static_cast<QLineEdit*>(w)->setText(text);
        break;
    case AfxKind::Static:
        static_cast<QLabel*>(w)->setText((a.m_style & SS_NOPREFIX) ? text : AfxStripPrefix(text));
        break;
    default:
        w->setWindowTitle(text);
        break;
    }
    return TRUE;
}

// The window's text in UTF-8: an edit's as typed, a window's title, a control's as last set.
QByteArray WindowText(const AfxWindow& a, const QWidget* w) {
    QString text;
    if (a.m_kind == AfxKind::Edit)
        text = static_cast<const QLineEdit*>(w)->text();
    else if (a.m_kind == AfxKind::Window || a.m_kind == AfxKind::Dialog)
        text = w->windowTitle();
    else
        text = w->property("afxText").toString();
    return text.toUtf8();
}

LRESULT OnGetText(AfxWindow& a, QWidget* w, UINT, WPARAM wParam, LPARAM lParam) {
    const QByteArray bytes = WindowText(a, w);
    auto* buffer = reinterpret_cast<char*>(lParam);
    const int max = static_cast<int>(wParam);
    if (!buffer || max <= 0)
        return 0;
    // One byte is kept for the terminating null. With "aé", three bytes in UTF-8, and a buffer of
    // 3, n starts at 2; bytes[2] is the second half of "é", so n drops to 1 and only "a" is
    // copied.
    int n = std::min<int>(bytes.size(), max - 1);
    while (n > 0 && n < bytes.size() && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80)
        --n; // never cut a character in two
    std::memcpy(buffer, bytes.constData(), static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}

// Counts UTF-8 bytes without the terminating null, so a buffer for WM_GETTEXT needs one more.
LRESULT OnGetTextLength(AfxWindow& a, QWidget* w, UINT, WPARAM, LPARAM) {
    return WindowText(a, w).size();
}

LRESULT OnSysCommand(AfxWindow& a, QWidget* w, UINT, WPARAM wParam, LPARAM) {
    // Win32 uses the low four bits of the command internally, so they are masked off: 0xF012 is
    // handled as 0xF010, SC_MOVE.
    switch (wParam & 0xFFF0) {
    case SC_CLOSE:
        // Sent as a message instead of destroying the window here, so the window's own WM_CLOSE
        // handling decides.
        a.Send(WM_CLOSE, 0, 0);
        break;
    case SC_MINIMIZE:
        w->window()->showMinimized();
        break;
    case SC_MAXIMIZE:
        w->window()->showMaximized();
        break;
    case SC_RESTORE:
        w->window()->showNormal();
        break;
    case SC_MOVE:
        a.StartMove(QCursor::pos());
        break;
    default:
        break;
    }
    return 0;
}

// Only an ordinary window is destroyed by default; a dialog or a control stays as it is. Nothing
// of a is used after DestroyWindow, which may end its life.
LRESULT OnClose(AfxWindow& a, QWidget*, UINT, WPARAM, LPARAM) {
    if (a.m_kind == AfxKind::Window)
        a.Wnd()->DestroyWindow();
    return 0;
}

LRESULT OnNcLButtonDown(AfxWindow& a, QWidget*, UINT, WPARAM wParam, LPARAM) {
    // A window can be dragged by a part of its client area when its code sends this message with
    // HTCAPTION.
    if (wParam == HTCAPTION)
        a.StartMove(AfxLastMousePos());
    return 0;
}

LRESULT OnSetIcon(AfxWindow& a, QWidget* w, UINT, WPARAM wParam, LPARAM lParam) {
    // Any wParam other than ICON_BIG means the small icon. The previous handle is returned and not
    // destroyed, so it remains the caller's to deal with.
    HICON& slot = wParam == ICON_BIG ? a.m_iconBig : a.m_iconSmall;
    HICON old = slot;
    slot = reinterpret_cast<HICON>(lParam);
    if (w->isWindow()) {
        QIcon icon;
        // Sizes from both slots go into one QIcon, so Qt can pick the one that fits each place,
        // and setting one slot does not drop the other's pictures.
        for (HICON h : {a.m_iconBig, a.m_iconSmall})
            for (const QSize& s : AfxIconOf(h).availableSizes())
                icon.addPixmap(AfxIconOf(h).pixmap(s));
        w->setWindowIcon(icon);
    }
    return reinterpret_cast<LRESULT>(old);
}

LRESULT OnGetIcon(AfxWindow& a, QWidget*, UINT, WPARAM wParam, LPARAM) {
    return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? a.m_iconBig : a.m_iconSmall);
}

// The request climbs one parent at a time, so each parent's own handling sees it first. An edit
// keeps it, and a top-level window ends the climb.
LRESULT OnContextMenu(AfxWindow& a, QWidget* w, UINT, WPARAM wParam, LPARAM lParam) {
    // A child passes the request on to its parent.
    if (!w->isWindow() && a.m_kind != AfxKind::Edit)
        if (AfxWindow* p = AfxWindow::FromWidget(w->parentWidget()))
            return p->Send(WM_CONTEXTMENU, wParam, lParam);
    return 0;
}

LRESULT FaceBrush(AfxWindow&, QWidget*, UINT, WPARAM, LPARAM) {
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT WindowBrush(AfxWindow&, QWidget*, UINT, WPARAM, LPARAM) {
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
}

LRESULT OnEraseBkgnd(AfxWindow&, QWidget*, UINT, WPARAM, LPARAM) {
    // Nonzero reports the background as already erased; nothing is painted here.
    return 1;
}

LRESULT OnSetFont(AfxWindow&, QWidget* w, UINT, WPARAM wParam, LPARAM) {
    // When no font is found for the handle, the widget keeps the one it has.
    if (const QFont* f = AfxFontOf(reinterpret_cast<HFONT>(wParam)))
        w->setFont(*f);
    return 0;
}

LRESULT OnGetFont(AfxWindow&, QWidget* w, UINT, WPARAM, LPARAM) {
    return reinterpret_cast<LRESULT>(AfxFontHandleOf(w->font()));
}

LRESULT OnChar(AfxWindow& a, QWidget* w, UINT, WPARAM wParam, LPARAM) {
    if (a.m_kind == AfxKind::Edit) {
        auto* e = static_cast<QLineEdit*>(w);
        // Codes below 32 other than backspace insert nothing, so a Tab (9) or Enter (13) leaves
        // the text alone.
        if (wParam == VK_BACK)
            e->backspace();
        else if (wParam >= 32 && !e->isReadOnly())
            e->insert(QString(QChar(static_cast<char32_t>(wParam))));
    }
    return 0;
}

// These handlers run for windows of whatever kind, so one that casts the widget must test m_kind
// first, as OnSetText and OnChar do.
constexpr HandlerEntry kEveryWindow[] = {
    {WM_SETTEXT, OnSetText},
    {WM_GETTEXT, OnGetText},
    {WM_GETTEXTLENGTH, OnGetTextLength},
    {WM_SYSCOMMAND, OnSysCommand},
    {WM_CLOSE, OnClose},
    {WM_NCLBUTTONDOWN, OnNcLButtonDown},
    {WM_SETICON, OnSetIcon},
    {WM_GETICON, OnGetIcon},
    {WM_CONTEXTMENU, OnContextMenu},
    {WM_CTLCOLORMSGBOX, FaceBrush},
    {WM_CTLCOLORBTN, FaceBrush},
    {WM_CTLCOLORDLG, FaceBrush},
    {WM_CTLCOLORSTATIC, FaceBrush},
    {WM_CTLCOLORSCROLLBAR, FaceBrush},
    {WM_CTLCOLOREDIT, WindowBrush},
    {WM_CTLCOLORLISTBOX, WindowBrush},
    {WM_ERASEBKGND, OnEraseBkgnd},
    {WM_SETFONT, OnSetFont},
    {WM_GETFONT, OnGetFont},
    {WM_CHAR, OnChar},
};

// ---- Push buttons, checkboxes and radio buttons ---------------------------------------------
QAbstractButton* ButtonOf(QWidget* w) {
    return static_cast<QAbstractButton*>(w);
}

LRESULT OnGetCheck(AfxWindow& a, QWidget* w, UINT, WPARAM, LPARAM) {
    return ButtonOf(w)->isCheckable() ? a.m_state->check.load() : 0;
}

LRESULT OnSetCheck(AfxWindow& a, QWidget* w, UINT, WPARAM wParam, LPARAM) {
    if (QAbstractButton* b = ButtonOf(w); b->isCheckable()) {
        b->setChecked(wParam == BST_CHECKED);
        // The widget and the stored check change together, because OnGetCheck reads the stored one
        // and OnGetState the widget. A value other than BST_CHECKED counts as unchecked.
        a.m_state->check.store(wParam == BST_CHECKED ? 1 : 0);
    }
    return 0;
}

LRESULT OnGetState(AfxWindow&, QWidget* w, UINT, WPARAM, LPARAM) {
    QAbstractButton* b = ButtonOf(w);
    // The result is a set of bits: 1 for checked, 4 for held down, 8 for focus. A checked box with
    // the focus gives 1 | 8 = 9.
    return (b->isCheckable() && b->isChecked() ? BST_CHECKED : 0) | (b->isDown() ? 4 : 0) |
           (b->hasFocus() ? 8 : 0);
}

LRESULT OnSetState(AfxWindow&, QWidget* w, UINT, WPARAM wParam, LPARAM) {
    ButtonOf(w)->setDown(wParam != 0);
    return 0;
}

LRESULT OnClick(AfxWindow&, QWidget* w, UINT, WPARAM, LPARAM) {
    if (QAbstractButton* b = ButtonOf(w); b->isEnabled())
        b->click();
    return 0;
}

LRESULT OnSetStyle(AfxWindow& a, QWidget* w, UINT, WPARAM wParam, LPARAM lParam) {
    // Only the low 16 bits, the button's own styles, are replaced; the window styles above them
    // stay. 0x50010000 with a new style of 0x1 becomes 0x50010001.
    a.m_style = (a.m_style & ~0xFFFFu) | static_cast<DWORD>(wParam & 0xFFFF);
    if (lParam)
        w->update();
    return 0;
}

LRESULT OnSetImage(AfxWindow&, QWidget* w, UINT, WPARAM, LPARAM lParam) {
    QAbstractButton* b = ButtonOf(w);
    const QIcon icon = AfxIconOf(reinterpret_cast<HICON>(lParam));
    b->setIcon(icon);
    // last() must not be called on an empty list, so an icon without sizes leaves the icon size
    // unchanged.
    if (!icon.availableSizes().isEmpty())
        b->setIconSize(icon.availableSizes().last());
    return 0;
}

constexpr HandlerEntry kButton[] = {
    {BM_GETCHECK, OnGetCheck}, {BM_SETCHECK, OnSetCheck}, {BM_GETSTATE, OnGetState},
    {BM_SETSTATE, OnSetState}, {BM_CLICK, OnClick},       {BM_SETSTYLE, OnSetStyle},
    {BM_SETIMAGE, OnSetImage},
};

// ---- Edits ----------------------------------------------------------------------------------
QLineEdit* EditOf(QWidget* w) {
    return static_cast<QLineEdit*>(w);
}

LRESULT OnSetSel(AfxWindow&, QWidget* w, UINT, WPARAM wParam, LPARAM lParam) {
    QLineEdit* e = EditOf(w);
    const int start = static_cast<int>(wParam), end = static_cast<int>(lParam);
    // Qt wants a start and a length where the message gives two positions: 2 and 5 become
    // setSelection(2, 3). A negative start clears the selection, and a negative or too large end
    // means up to the end of the text, so 0 and -1 select it all.
    if (start < 0)
        e->deselect();
    else if (end < 0 || end > e->text().size())
        e->setSelection(start, static_cast<int>(e->text().size()) - start);
    else
        e->setSelection(start, end - start);
    return 0;
}

LRESULT OnLimitText(AfxWindow&, QWidget* w, UINT, WPARAM wParam, LPARAM) {
    // Zero asks for the default limit, and 32767 is also what a new QLineEdit starts with.
    EditOf(w)->setMaxLength(wParam ? static_cast<int>(wParam) : 32767);
    return 0;
}

LRESULT OnSetReadOnly(AfxWindow&, QWidget* w, UINT, WPARAM wParam, LPARAM) {
    EditOf(w)->setReadOnly(wParam != 0);
    return TRUE;
}

constexpr HandlerEntry kEdit[] = {
    {EM_SETSEL, OnSetSel},
    {EM_LIMITTEXT, OnLimitText},
    {EM_SETREADONLY, OnSetReadOnly},
};

// ---- Statics --------------------------------------------------------------------------------
LRESULT OnStaticSetIcon(AfxWindow&, QWidget* w, UINT, WPARAM wParam, LPARAM) {
    AfxSetStaticIcon(static_cast<QLabel*>(w), reinterpret_cast<HICON>(wParam));
    return 0;
}

constexpr HandlerEntry kStatic[] = {{STM_SETICON, OnStaticSetIcon}};

// ---- Progress bars: the position and range live in the state workers share ------------------
LRESULT OnSetPos(AfxWindow& a, QWidget* w, UINT, WPARAM wParam, LPARAM) {
    const int lo = a.m_state->lower.load(), hi = a.m_state->upper.load();
    // std::clamp is undefined when its upper bound is below the lower one, hence the max: with
    // bounds 10 and 5, each position becomes 10.
    const int pos = std::clamp(static_cast<int>(wParam), lo, std::max(lo, hi));
    const int old = a.m_state->pos.exchange(pos);
    static_cast<QProgressBar*>(w)->setValue(pos);
    return old;
}

LRESULT OnGetPos(AfxWindow& a, QWidget*, UINT, WPARAM, LPARAM) {
    // Read from the shared state and not from the bar, which may lag until ApplyProgress runs.
    return a.m_state->pos.load();
}

// PBM_SETRANGE packs two 16-bit bounds in lParam; PBM_SETRANGE32 gives them whole.
LRESULT OnSetRange(AfxWindow& a, QWidget* w, UINT message, WPARAM wParam, LPARAM lParam) {
    // The cast to short keeps the sign of a packed bound: 0xFFF6 becomes -10, not 65526.
    const int lo =
        message == PBM_SETRANGE ? static_cast<short>(LOWORD(lParam)) : static_cast<int>(wParam);
    const int hi =
        message == PBM_SETRANGE ? static_cast<short>(HIWORD(lParam)) : static_cast<int>(lParam);
    // Built before the new bounds are stored. Each old bound is cut to 16 bits here, so 70000 is
    // reported as 4464.
    const LRESULT old = MAKELPARAM(static_cast<WORD>(a.m_state->lower.load()),
                                   static_cast<WORD>(a.m_state->upper.load()));
    a.m_state->lower.store(lo);
    a.m_state->upper.store(hi);
    static_cast<QProgressBar*>(w)->setRange(lo, hi);
    return old;
}

constexpr HandlerEntry kProgress[] = {
    {PBM_SETPOS, OnSetPos},
    {PBM_GETPOS, OnGetPos},
    {PBM_SETRANGE, OnSetRange},
    {PBM_SETRANGE32, OnSetRange},
};

// The messages a class handles beyond those of every window.
std::span<const HandlerEntry> ClassHandlers(AfxKind kind) {
    switch (kind) {
    case AfxKind::CheckBox:
    case AfxKind::RadioButton:
    case AfxKind::PushButton:
        return kButton;
    case AfxKind::Edit:
        return kEdit;
    case AfxKind::Static:
        return kStatic;
    case AfxKind::Progress:
        return kProgress;
    // Other kinds get an empty table, in which FindHandler finds nothing.
    default:
        return {};
    }
}
} // namespace

LRESULT AfxWindow::DefProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Only the message made from the current Qt event is left to Qt. Others sent while that event
    // is being handled differ in number and go on to the tables.
    if (m_native && m_native->message == message) {
        // A message made from a Qt event: Qt's own handling of the event is the default.
        m_native->defaulted = true;
        return 0;
    }
    QWidget* w = m_widget;
    // The handlers use the widget without testing it, so none may run once it is gone.
    if (!w)
        return 0;
    Handler handler = FindHandler(kEveryWindow, message);
    if (!handler)
        handler = FindHandler(ClassHandlers(m_kind), message);
    return handler ? handler(*this, w, message, wParam, lParam) : 0;
}
