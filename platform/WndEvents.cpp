// Qt events become window messages: the event filter of a native window (WndImpl.h) turns
// mouse, keys, focus, size, close, paint and colour requests, drops and tooltips into the
// messages the window's map handles, and lets Qt go on only where the default is asked for.
#include "WndImpl.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolTip>
#include <QUrl>
#include <QWindow>
#include <optional>

#include "Dc.h"
#include "WinApp.h"

// ---- Qt events become window messages ------------------------------------------------------
namespace {
UINT MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    UINT k = 0;
    if (buttons & Qt::LeftButton)
        k |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        k |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        k |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier)
        k |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        k |= MK_CONTROL;
    return k;
}

LPARAM PointParam(QPoint p) {
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(p.x())),
                      static_cast<WORD>(static_cast<short>(p.y())));
}

UINT VirtualKey(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<UINT>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<UINT>('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    default:
        return 0;
    }
}

// The character a key press types, as WM_CHAR carries it (0 for none).
char32_t CharOf(const QKeyEvent* k) {
    const auto mods = k->modifiers();
    if ((mods & Qt::ControlModifier) && k->key() >= Qt::Key_A && k->key() <= Qt::Key_Z)
        return static_cast<char32_t>(1 + (k->key() - Qt::Key_A));
    switch (k->key()) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    default:
        break;
    }
    const QString t = k->text();
    if (t.isEmpty())
        return 0;
    const auto ucs = t.toUcs4();
    return ucs.isEmpty() ? 0 : ucs[0];
}
} // namespace

bool AfxWindow::DispatchNative(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Dispatch through the map; the event goes on to Qt only when the default was asked for.
    QPointer<AfxWindow> self(this);
    NativeScope scope{message};
    NativeScope* saved = m_native;
    m_native = &scope;
    CWnd* w = Wnd();
    LRESULT r = w->WindowProc(message, wParam, lParam);
    if (!self)
        return true;
    m_native = saved;
    if (result)
        *result = r;
    return !scope.defaulted;
}

bool AfxWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_widget || m_destroying)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return FilterMouse(event);
    case QEvent::KeyPress:
        return FilterKey(event);
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        const bool in = event->type() == QEvent::FocusIn;
        if (m_kind == AfxKind::Edit)
            NotifyParent(in ? EN_SETFOCUS : EN_KILLFOCUS);
        return false;
    }
    case QEvent::Resize:
        if (m_widget->isWindow() || m_kind == AfxKind::Window || m_kind == AfxKind::Dialog) {
            auto* r = static_cast<QResizeEvent*>(event);
            const UINT type = m_widget->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
            Send(WM_SIZE, type,
                 MAKELPARAM(static_cast<WORD>(r->size().width()),
                            static_cast<WORD>(r->size().height())));
        }
        return false;
    case QEvent::WindowStateChange:
        if (m_widget->isMinimized())
            Send(WM_SIZE, SIZE_MINIMIZED, 0);
        return false;
    case QEvent::Close: {
        // The close box and Alt+F4 are the system command SC_CLOSE; the handlers decide.
        event->ignore();
        if (m_widget->isWindow())
            Send(WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    }
    case QEvent::ContextMenu: {
        auto* c = static_cast<QContextMenuEvent*>(event);
        return DispatchNative(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Handle()),
                              PointParam(c->globalPos()));
    }
    case QEvent::Paint:
        return FilterPaint(event);
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return FilterDrop(event);
    case QEvent::ToolTip:
        return FilterToolTip(event);
    case QEvent::Leave:
        if (m_trackLeave) {
            m_trackLeave = false;
            Send(WM_MOUSELEAVE, 0, 0);
        }
        return false;
    default:
        return false;
    }
}

void AfxWindow::StartMove(const QPoint& globalPos) {
    QWidget* top = m_widget ? m_widget->window() : nullptr;
    if (!top)
        return;
    AfxWindow* t = FromWidget(top);
    if (!t)
        return;
    if (top->windowHandle() && top->windowHandle()->startSystemMove())
        return;
    // Without a window manager the window follows the mouse itself until the button is up.
    t->m_moving = true;
    t->m_moveStartCursor = globalPos;
    t->m_moveStartWindow = top->pos();
}

bool AfxWindow::FilterMouse(QEvent* event) {
    auto* m = static_cast<QMouseEvent*>(event);
    AfxNoteKeyModifiers(m->modifiers());
    const QPoint global = m->globalPosition().toPoint();
    AfxNoteMousePos(global);
    if (m_widget->isWindow() && m_moving) {
        if (event->type() == QEvent::MouseMove && (m->buttons() & Qt::LeftButton)) {
            m_widget->move(m_moveStartWindow + (global - m_moveStartCursor));
            return true;
        }
        m_moving = false;
        if (event->type() == QEvent::MouseButtonRelease)
            return true;
    }
    UINT message = 0;
    const Qt::MouseButton b = m->button();
    switch (event->type()) {
    case QEvent::MouseMove:
        message = WM_MOUSEMOVE;
        break;
    case QEvent::MouseButtonPress:
        message = b == Qt::LeftButton    ? WM_LBUTTONDOWN
                  : b == Qt::RightButton ? WM_RBUTTONDOWN
                                         : WM_MBUTTONDOWN;
        break;
    case QEvent::MouseButtonRelease:
        message = b == Qt::LeftButton    ? WM_LBUTTONUP
                  : b == Qt::RightButton ? WM_RBUTTONUP
                                         : WM_MBUTTONUP;
        break;
    case QEvent::MouseButtonDblClick:
        message = b == Qt::LeftButton ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
        break;
    default:
        return false;
    }
    const QPoint local = m->position().toPoint();
    const bool eaten =
        DispatchNative(message, MouseKeys(m->buttons(), m->modifiers()), PointParam(local));
    // A move started by a handler continues with the next mouse movements of the window.
    if (QWidget* top = m_widget ? m_widget->window() : nullptr)
        if (AfxWindow* t = FromWidget(top); t && t->m_moving && t != this)
            top->grabMouse();
    return eaten;
}

bool AfxWindow::FilterKey(QEvent* event) {
    auto* k = static_cast<QKeyEvent*>(event);
    AfxNoteKeyModifiers(k->modifiers());
    QWidget* top = m_widget->window();
    AfxWindow* topWnd = FromWidget(top);
    const auto mods = k->modifiers();
    const bool alt = mods & Qt::AltModifier;
    const UINT vk = VirtualKey(k->key());
    MSG msg;
    msg.hwnd = Handle();
    msg.message = alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
    msg.wParam = vk;
    msg.lParam = 1;
    // The application's filter sees key messages first (accelerators).
    if (vk && AfxGetApp()) {
        QPointer<AfxWindow> self(this);
        if (AfxGetApp()->ProcessMessageFilter(MSGF_DIALOGBOX, &msg))
            return true;
        if (!self)
            return true;
    }
    const bool plain = !(mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    if (FilterSystemKey(vk, alt, plain, topWnd))
        return true;
    if (vk && !alt && DispatchNative(WM_KEYDOWN, vk, 1))
        return true;
    if (topWnd && topWnd->m_kind == AfxKind::Dialog && plain && FilterDialogKey(vk, topWnd))
        return true;
    const char32_t ch = CharOf(k);
    if (ch && !alt && ch != 13 && ch != 27)
        return DispatchNative(WM_CHAR, ch, 1);
    return false;
}

bool AfxWindow::FilterSystemKey(UINT vk, bool alt, bool plain, AfxWindow* topWnd) {
    if (vk == VK_F1) {
        // F1 is the help command to the main window, unless a modifier key is held.
        if (plain) {
            CWnd* main = AfxGetMainWnd();
            HWND target =
                main && main->m_hWnd ? main->m_hWnd : (topWnd ? topWnd->Handle() : nullptr);
            ::SendMessage(target, WM_COMMAND, ID_HELP, 0);
        }
        return true;
    }
    if (alt && vk == VK_SPACE && topWnd) {
        AfxShowSystemMenu(topWnd, m_widget->window()->mapToGlobal(QPoint(0, 0)));
        return true;
    }
    if (alt && vk == VK_F4 && topWnd) {
        topWnd->Send(WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    }
    return false;
}

bool AfxWindow::FilterDialogKey(UINT vk, AfxWindow* topWnd) {
    // The dialog keys: Esc is IDCANCEL, Enter the focused or default push button (or IDOK).
    if (vk == VK_ESCAPE) {
        topWnd->Send(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return true;
    }
    if (vk != VK_RETURN)
        return false;
    int id = IDOK;
    HWND control = nullptr;
    if (m_kind == AfxKind::PushButton) {
        id = m_id, control = Handle();
    } else {
        for (QPushButton* b : topWnd->Widget()->findChildren<QPushButton*>()) {
            AfxWindow* bw = FromWidget(b);
            if (bw && (bw->m_style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
                id = bw->m_id, control = bw->Handle();
                break;
            }
        }
    }
    AfxWindow* bw = FromHandle(control);
    if (!bw || (bw->Widget() && bw->Widget()->isEnabled()))
        topWnd->Send(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                     reinterpret_cast<LPARAM>(control));
    return true;
}

namespace {
// Sets a colour role of w's palette (in every colour group, or only the active and inactive
// ones), or with no colour gives it back the colour it inherits from its parent.
void SetPaletteRole(QWidget* w, QPalette::ColorRole role, std::optional<QColor> colour,
                    bool allGroups = true) {
    const QPalette inherited =
        w->parentWidget() ? w->parentWidget()->palette() : QApplication::palette(w);
    QPalette pal = w->palette();
    bool changed = false;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        if (!allGroups && group == QPalette::Disabled)
            continue;
        const QColor c = colour ? *colour : inherited.color(group, role);
        if (pal.color(group, role) != c) {
            pal.setColor(group, role, c);
            changed = true;
        }
    }
    if (changed)
        w->setPalette(pal);
}

// The colour request a control sends before it paints (0 for none).
UINT ColourRequestOf(AfxKind kind, const QWidget* w) {
    switch (kind) {
    case AfxKind::Dialog:
        return WM_CTLCOLORDLG;
    case AfxKind::Static:
    case AfxKind::CheckBox:
    case AfxKind::RadioButton:
    case AfxKind::GroupBox:
        return WM_CTLCOLORSTATIC;
    case AfxKind::Edit:
        return (w->isEnabled() && !static_cast<const QLineEdit*>(w)->isReadOnly())
                   ? WM_CTLCOLOREDIT
                   : WM_CTLCOLORSTATIC;
    case AfxKind::PushButton:
        return WM_CTLCOLORBTN;
    default:
        return 0;
    }
}
} // namespace

bool AfxWindow::FilterPaint(QEvent*) {
    // Owner-drawn buttons are painted by their parent's WM_DRAWITEM.
    if (m_kind == AfxKind::PushButton && (m_style & BS_TYPEMASK) == BS_OWNERDRAW)
        return PaintOwnerDrawn();
    const bool window = m_kind == AfxKind::Window || m_kind == AfxKind::Dialog;
    // A window with a retained picture shows it.
    if (window && m_retained) {
        QPainter painter(m_widget);
        painter.drawImage(0, 0, *m_retained);
        return true;
    }
    PaintColours();
    // WM_PAINT when the map has a handler; otherwise Qt paints.
    return window && DispatchNative(WM_PAINT, 0, 0);
}

bool AfxWindow::PaintOwnerDrawn() {
    QWidget* w = m_widget;
    AfxWindow* parent = FromWidget(w->parentWidget());
    if (!parent)
        return false;
    QPainter painter(w);
    CDC* dc = AfxCreatePainterDC(&painter);
    auto* b = static_cast<QPushButton*>(w);
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(m_id);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (b->isDown() ? ODS_SELECTED : 0) | (b->hasFocus() ? ODS_FOCUS : 0) |
                    (b->isEnabled() ? 0 : ODS_DISABLED);
    dis.hwndItem = Handle();
    dis.hDC = dc->m_hDC;
    dis.rcItem = {0, 0, w->width(), w->height()};
    parent->Send(WM_DRAWITEM, static_cast<WPARAM>(m_id), reinterpret_cast<LPARAM>(&dis));
    AfxDeletePainterDC(dc);
    return true;
}

void AfxWindow::PaintColours() {
    // Colour requests: the dialog asks itself for its background; statics, checkboxes, group
    // boxes, edits and buttons ask their parent.
    QWidget* w = m_widget;
    const UINT request = ColourRequestOf(m_kind, w);
    if (!request)
        return;
    AfxWindow* asked = m_kind == AfxKind::Dialog ? this
                       : w->isWindow()           ? nullptr
                                                 : FromWidget(w->parentWidget());
    if (!asked)
        return;
    QPainter painter(w);
    CDC* dc = AfxCreatePainterDC(&painter);
    const COLORREF textBefore = dc->GetTextColor();
    HBRUSH brush = reinterpret_cast<HBRUSH>(asked->Send(
        request, reinterpret_cast<WPARAM>(dc->m_hDC), reinterpret_cast<LPARAM>(Handle())));
    bool system = true;
    const COLORREF fill = AfxBrushColor(brush, &system);
    const COLORREF text = dc->GetTextColor();
    AfxDeletePainterDC(dc);
    const bool ownFill = brush && !system && request != WM_CTLCOLORBTN;
    const QColor fillColor(GetRValue(fill), GetGValue(fill), GetBValue(fill));
    if (m_kind == AfxKind::Edit) {
        // An edit keeps the colour only while the request gives it one: back on a system
        // brush (enabled again) it shows the colours it inherits.
        SetPaletteRole(w, QPalette::Base, ownFill ? std::optional(fillColor) : std::nullopt);
    } else if (m_kind == AfxKind::GroupBox) {
        // Only the title sits on the brush; the inside shows what lies behind the box.
        SetPaletteRole(w, QPalette::Window, ownFill ? std::optional(fillColor) : std::nullopt);
    } else if (ownFill) {
        painter.fillRect(w->rect(), fillColor);
    }
    if (m_kind != AfxKind::Dialog) {
        const std::optional<QColor> c =
            text != textBefore
                ? std::optional(QColor(GetRValue(text), GetGValue(text), GetBValue(text)))
                : std::nullopt;
        SetPaletteRole(w, m_kind == AfxKind::Edit ? QPalette::Text : QPalette::WindowText, c,
                       false);
        SetPaletteRole(w, QPalette::ButtonText, c, false);
    }
}

bool AfxWindow::FilterDrop(QEvent* event) {
    // Files dropped anywhere on a window that accepts them, its controls included, go to the
    // window as WM_DROPFILES (an edit would take their addresses as text).
    AfxWindow* target = m_widget->isWindow() ? this : FromWidget(m_widget->window());
    auto* d = static_cast<QDropEvent*>(event);
    std::vector<std::string> names;
    if (d->mimeData())
        for (const QUrl& url : d->mimeData()->urls())
            if (url.isLocalFile())
                names.push_back(url.toLocalFile().toUtf8().toStdString());
    if (names.empty())
        return false;
    if (!target || !target->m_acceptFiles) {
        // A control takes no files, whether or not it takes text.
        if (!m_widget->isWindow())
            d->ignore();
        return !m_widget->isWindow();
    }
    d->acceptProposedAction();
    if (event->type() != QEvent::Drop)
        return true;
    const QPoint p = m_widget->mapTo(target->Widget(), d->position().toPoint());
    HDROP drop = AfxCreateDrop(names, POINT{p.x(), p.y()});
    target->Send(WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    AfxReleaseDropIfPending(drop);
    return true;
}

bool AfxWindow::FilterToolTip(QEvent* event) {
    QWidget* top = m_widget->window();
    AfxWindow* t = FromWidget(top);
    if (!t || !t->m_toolTips || t == this)
        return false;
    // The framework's tooltip control asks the dialog for the tool's text.
    auto* help = static_cast<QHelpEvent*>(event);
    NMTTDISPINFOA info;
    info.hdr.hwndFrom = nullptr;
    info.hdr.idFrom = reinterpret_cast<UINT_PTR>(Handle());
    info.hdr.code = TTN_NEEDTEXTA;
    info.uFlags = TTF_IDISHWND;
    info.lpszText = info.szText;
    LRESULT r = t->Send(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    (void)r;
    // The tooltip control shows the text without its mnemonic markers.
    const QString text = AfxStripPrefix(AfxQ(info.lpszText));
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, m_widget);
    return true;
}
