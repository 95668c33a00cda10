// The native window behind a CWnd (WndImpl.h): the registry of live windows, its lifetime, Qt
// events turned into window messages, and each control's creation and window procedure.
#include "WndImpl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QHelpEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QStyleOption>
#include <QToolTip>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <unordered_set>

#include "Dc.h"
#include "Dialog.h"
#include "Menu.h"
#include "WinApp.h"

// ---- The registry of live windows (handles may be used from any thread) -------------------
namespace {
std::shared_mutex g_windowsLock;
std::unordered_set<const AfxWindow*>& Windows() {
    static std::unordered_set<const AfxWindow*> windows;
    return windows;
}
} // namespace

std::shared_mutex& AfxWindowsLock() {
    return g_windowsLock;
}

bool AfxIsLiveWindowLocked(const AfxWindow* w) {
    return Windows().count(w) != 0;
}

AfxWindow::AfxWindow(QWidget* widget, AfxKind kind, int id, DWORD style, DWORD exStyle)
    : QObject(widget), m_kind(kind), m_id(id), m_style(style), m_exStyle(exStyle),
      m_widget(widget) {
    widget->setProperty("afxWindow", QVariant::fromValue(static_cast<void*>(this)));
    widget->installEventFilter(this);
    widget->setMouseTracking(true);
    m_defaultWnd = std::make_unique<CWnd>();
    m_defaultWnd->m_hWnd = Handle();
    m_wnd = m_defaultWnd.get();
    m_state->fastCheck.store(kind == AfxKind::CheckBox || kind == AfxKind::RadioButton);
    m_state->fastProgress.store(kind == AfxKind::Progress);
    {
        std::unique_lock lock(g_windowsLock);
        Windows().insert(this);
        if (QWidget* p = widget->parentWidget(); p && !widget->isWindow()) {
            auto* pa = static_cast<AfxWindow*>(p->property("afxWindow").value<void*>());
            if (pa && Windows().count(pa)) {
                m_parent = pa;
                pa->m_children.push_back(this);
            }
        }
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        QObject::connect(button, &QAbstractButton::toggled, this,
                         [this](bool on) { m_state->check.store(on ? 1 : 0); });
        QObject::connect(button, &QAbstractButton::clicked, this,
                         [this] { NotifyParent(BN_CLICKED); });
    }
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        QObject::connect(edit, &QLineEdit::textChanged, this, [this] { NotifyParent(EN_CHANGE); });
}

AfxWindow::~AfxWindow() {
    {
        std::unique_lock lock(g_windowsLock);
        Windows().erase(this);
        m_state->live.store(false);
        if (m_parent && Windows().count(m_parent)) {
            auto& c = m_parent->m_children;
            c.erase(std::remove(c.begin(), c.end(), this), c.end());
        }
        for (AfxWindow* child : m_children)
            child->m_parent = nullptr;
    }
    if (m_widget)
        m_widget->removeEventFilter(this);
    if (CWnd* w = m_wnd.load())
        w->m_hWnd = nullptr;
    if (m_defaultWnd)
        m_defaultWnd->m_hWnd = nullptr;
    for (auto& w : m_retiredWnds)
        w->m_hWnd = nullptr;
}

AfxWindow* AfxWindow::FromHandle(HWND hWnd) {
    if (!hWnd)
        return nullptr;
    auto* w = reinterpret_cast<AfxWindow*>(hWnd);
    std::shared_lock lock(g_windowsLock);
    return Windows().count(w) ? w : nullptr;
}

AfxWindow* AfxWindow::FromWidget(const QWidget* w) {
    if (!w)
        return nullptr;
    auto* a = static_cast<AfxWindow*>(w->property("afxWindow").value<void*>());
    if (!a)
        return nullptr;
    // During a widget tree's destruction the property can outlive its window.
    std::shared_lock lock(g_windowsLock);
    return Windows().count(a) ? a : nullptr;
}

CWnd* AfxWindow::Wnd() {
    if (CWnd* w = m_wnd.load())
        return w;
    if (!m_defaultWnd)
        m_defaultWnd = std::make_unique<CWnd>();
    m_defaultWnd->m_hWnd = Handle();
    m_wnd = m_defaultWnd.get();
    return m_wnd.load();
}

void AfxWindow::Attach(CWnd* pWnd) {
    if (m_wnd == pWnd)
        return;
    if (m_defaultWnd && m_wnd.load() == m_defaultWnd.get()) {
        // Pointers handed out earlier stay usable: they keep the handle and send through it.
        m_retiredWnds.push_back(std::move(m_defaultWnd));
    }
    m_wnd = pWnd;
    pWnd->m_hWnd = Handle();
    UpdateFastFlags();
}

void AfxWindow::Detach(CWnd* pWnd) {
    if (m_wnd.load() != pWnd)
        return;
    if (!m_retiredWnds.empty()) {
        m_defaultWnd = std::move(m_retiredWnds.back());
        m_retiredWnds.pop_back();
    }
    m_wnd = nullptr;
    Wnd();
    UpdateFastFlags();
}

void AfxWindow::UpdateFastFlags() {
    // A CWnd whose map handles these messages itself must see each of them.
    CWnd* w = m_wnd.load();
    bool check = true, progress = true;
    if (w) {
        for (const AFX_MSGMAP* map = w->GetMessageMap(); map;
             map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
            for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nMessage; ++e) {
                if (e->nMessage == BM_GETCHECK)
                    check = false;
                if (e->nMessage == PBM_SETPOS || e->nMessage == PBM_GETPOS)
                    progress = false;
            }
            if (!map->pfnGetBaseMap)
                break;
        }
    }
    m_state->fastCheck.store(check &&
                             (m_kind == AfxKind::CheckBox || m_kind == AfxKind::RadioButton));
    m_state->fastProgress.store(progress && m_kind == AfxKind::Progress);
}

LRESULT AfxWindow::Send(UINT message, WPARAM wParam, LPARAM lParam) {
    QPointer<AfxWindow> self(this);
    CWnd* w = Wnd();
    NativeScope* saved = m_native;
    m_native = nullptr;
    LRESULT r = w->WindowProc(message, wParam, lParam);
    if (self)
        m_native = saved;
    return r;
}

void AfxWindow::NotifyParent(UINT code) {
    if (m_destroying || !m_widget)
        return;
    QWidget* parent = m_widget->parentWidget();
    AfxWindow* p = parent ? FromWidget(parent) : nullptr;
    if (!p || m_widget->isWindow())
        return;
    p->Send(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(m_id), static_cast<WORD>(code)),
            reinterpret_cast<LPARAM>(Handle()));
}

// ---- Qt events become window messages ------------------------------------------------------
namespace {
// A text without its mnemonic markers ("&&" is one "&"), as statics and tooltips show it.
QString StripPrefix(const QString& text) {
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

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
        AfxShowSystemMenu(topWnd, top->mapToGlobal(QPoint(0, 0)));
        return true;
    }
    if (alt && vk == VK_F4 && topWnd) {
        topWnd->Send(WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    }
    if (vk && !alt && DispatchNative(WM_KEYDOWN, vk, 1))
        return true;
    // The dialog keys: Esc is IDCANCEL, Enter the focused or default push button (or IDOK).
    if (topWnd && topWnd->m_kind == AfxKind::Dialog && plain) {
        if (vk == VK_ESCAPE) {
            topWnd->Send(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return true;
        }
        if (vk == VK_RETURN) {
            int id = IDOK;
            HWND control = nullptr;
            if (m_kind == AfxKind::PushButton) {
                id = m_id, control = Handle();
            } else {
                for (QPushButton* b : top->findChildren<QPushButton*>()) {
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
    }
    const char32_t ch = CharOf(k);
    if (ch && !alt && ch != 13 && ch != 27)
        return DispatchNative(WM_CHAR, ch, 1);
    return false;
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
} // namespace

bool AfxWindow::FilterPaint(QEvent*) {
    QWidget* w = m_widget;
    // Owner-drawn buttons are painted by their parent's WM_DRAWITEM.
    if (m_kind == AfxKind::PushButton && (m_style & BS_TYPEMASK) == BS_OWNERDRAW) {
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
    // A window whose map paints, or one with a retained picture.
    LRESULT dummy = 0;
    (void)dummy;
    if (m_kind == AfxKind::Window || m_kind == AfxKind::Dialog) {
        if (m_retained) {
            QPainter painter(w);
            painter.drawImage(0, 0, *m_retained);
            return true;
        }
    }
    // Colour requests: the dialog's own background, statics, checkboxes and group boxes.
    UINT request = 0;
    AfxWindow* asked = nullptr;
    switch (m_kind) {
    case AfxKind::Dialog:
        request = WM_CTLCOLORDLG, asked = this;
        break;
    case AfxKind::Static:
    case AfxKind::CheckBox:
    case AfxKind::RadioButton:
    case AfxKind::GroupBox:
        request = WM_CTLCOLORSTATIC;
        break;
    case AfxKind::Edit:
        request = (w->isEnabled() && !static_cast<QLineEdit*>(w)->isReadOnly()) ? WM_CTLCOLOREDIT
                                                                                : WM_CTLCOLORSTATIC;
        break;
    case AfxKind::PushButton:
        request = WM_CTLCOLORBTN;
        break;
    default:
        break;
    }
    if (!asked && request)
        asked = w->isWindow() ? nullptr : FromWidget(w->parentWidget());
    if (asked && request) {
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
    if (m_kind == AfxKind::Window || m_kind == AfxKind::Dialog) {
        // WM_PAINT when the map has a handler; otherwise Qt paints.
        QPointer<AfxWindow> self(this);
        NativeScope scope{WM_PAINT};
        NativeScope* saved = m_native;
        m_native = &scope;
        Wnd()->WindowProc(WM_PAINT, 0, 0);
        if (!self)
            return true;
        m_native = saved;
        return !scope.defaulted;
    }
    return false;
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
    const QString text = StripPrefix(AfxQ(info.lpszText));
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, m_widget);
    return true;
}

// ---- Controls: creation and window procedures ----------------------------------------------
namespace {

AfxKind KindOf(const char* cls, DWORD style) {
    if (std::strcmp(cls, "BUTTON") == 0) {
        switch (style & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
            return AfxKind::CheckBox;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return AfxKind::RadioButton;
        case BS_GROUPBOX:
            return AfxKind::GroupBox;
        default:
            return AfxKind::PushButton;
        }
    }
    if (std::strcmp(cls, "EDIT") == 0)
        return AfxKind::Edit;
    if (std::strcmp(cls, "STATIC") == 0)
        return AfxKind::Static;
    if (std::strcmp(cls, "msctls_progress32") == 0)
        return AfxKind::Progress;
    return AfxKind::Window;
}

void SetStaticIcon(QLabel* label, HICON icon) {
    const QIcon q = AfxIconOf(icon);
    const QSize size = q.availableSizes().isEmpty() ? QSize(32, 32) : q.availableSizes().last();
    label->setPixmap(q.pixmap(size));
    label->resize(size);
}
} // namespace

namespace {
// The controls' looks that Windows fixes and the platform style does not share:
// - a group box is an etched frame whose top line runs through the middle of the title, the
//   title on the dialog's background (the palette's window colour, which the colour request
//   sets) and nothing painted inside. The platform style puts the title above the frame and
//   shades the inside, which would hide boxes nested in it and show as a panel in a coloured
//   dialog;
// - a checkbox or radio button has a 13-pixel box and its text 4 pixels after it, with no margin
//   around: the room the templates give these texts in dialog units.
class WindowsLookStyle : public QProxyStyle {
public:
    static constexpr int kIndicator = 13;
    static constexpr int kLabelGap = 4;

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            return kIndicator;
        case PM_CheckBoxLabelSpacing:
        case PM_RadioButtonLabelSpacing:
            return kLabelGap;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override {
        if (type == CT_CheckBox || type == CT_RadioButton)
            return QSize(kIndicator + kLabelGap + contents.width(),
                         std::max(kIndicator, contents.height()));
        return QProxyStyle::sizeFromContents(type, option, contents, widget);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (control != CC_GroupBox || !box) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const QFontMetrics fm(widget ? widget->font() : painter->font());
        const QRect r = option->rect;
        const int top = fm.height() / 2;
        const QRect frame(r.left(), r.top() + top, r.width() - 2, r.height() - top - 2);
        painter->save();
        painter->setBrush(Qt::NoBrush);
        painter->setPen(option->palette.color(QPalette::Mid));
        painter->drawRect(frame);
        painter->setPen(option->palette.color(QPalette::Light));
        painter->drawRect(frame.translated(1, 1));
        if (!box->text.isEmpty()) {
            const int gap = fm.horizontalAdvance(QLatin1Char(' ')) / 2 + 1;
            const QRect title(r.left() + fm.averageCharWidth() + 1, r.top(),
                              fm.horizontalAdvance(box->text) + 2 * gap, fm.height());
            painter->fillRect(title, option->palette.color(QPalette::Window));
            const bool enabled = option->state & State_Enabled;
            painter->setPen(option->palette.color(enabled ? QPalette::Active : QPalette::Disabled,
                                                  QPalette::WindowText));
            painter->drawText(title, Qt::AlignCenter | Qt::TextShowMnemonic, box->text);
        }
        painter->restore();
    }
};

QStyle* WindowsLookStyleInstance() {
    static QPointer<WindowsLookStyle> style;
    if (!style) {
        style = new WindowsLookStyle();
        style->setParent(qApp);
    }
    return style;
}
} // namespace

AfxWindow* AfxWindow::CreateControl(const char* cls, const char* text, DWORD style, int id,
                                    const QRect& rect, QWidget* parent) {
    const AfxKind kind = KindOf(cls, style);
    QWidget* w = nullptr;
    switch (kind) {
    case AfxKind::PushButton: {
        auto* b = new QPushButton(parent);
        b->setAutoDefault(false);
        w = b;
        break;
    }
    case AfxKind::CheckBox:
        w = new QCheckBox(parent);
        w->setStyle(WindowsLookStyleInstance());
        break;
    case AfxKind::RadioButton:
        w = new QRadioButton(parent);
        w->setStyle(WindowsLookStyleInstance());
        break;
    case AfxKind::GroupBox:
        w = new QGroupBox(parent);
        w->setStyle(WindowsLookStyleInstance());
        break;
    case AfxKind::Edit: {
        auto* e = new QLineEdit(parent);
        e->setFrame((style & WS_BORDER) != 0);
        e->setReadOnly((style & ES_READONLY) != 0);
        w = e;
        break;
    }
    case AfxKind::Static: {
        auto* l = new QLabel(parent);
        const DWORD type = style & SS_TYPEMASK;
        l->setAlignment(Qt::AlignTop | (type == SS_CENTER  ? Qt::AlignHCenter
                                        : type == SS_RIGHT ? Qt::AlignRight
                                                           : Qt::AlignLeft));
        l->setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
        w = l;
        break;
    }
    case AfxKind::Progress: {
        auto* p = new QProgressBar(parent);
        p->setRange(0, 100);
        p->setValue(0);
        p->setTextVisible(false);
        w = p;
        break;
    }
    default:
        w = new QWidget(parent);
        break;
    }
    auto* a = new AfxWindow(w, kind, id, style | WS_CHILD, 0);
    w->setGeometry(rect);
    // Group boxes and plain statics let the mouse through to the dialog, as on Windows.
    if (kind == AfxKind::GroupBox || (kind == AfxKind::Static && !(style & SS_NOTIFY)))
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (kind == AfxKind::Static && (style & SS_TYPEMASK) == SS_ICON) {
        const UINT iconId = static_cast<UINT>(std::atoi(text ? text : "0"));
        SetStaticIcon(static_cast<QLabel*>(w), LoadIcon(AfxGetInstanceHandle(), iconId));
    } else if (text && *text) {
        a->DefProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    }
    if (kind != AfxKind::Static && kind != AfxKind::GroupBox && kind != AfxKind::Progress)
        w->setFocusPolicy((style & WS_TABSTOP) || kind == AfxKind::Edit ? Qt::StrongFocus
                                                                        : Qt::ClickFocus);
    else
        w->setFocusPolicy(Qt::NoFocus);
    w->setEnabled(!(style & WS_DISABLED));
    if (kind == AfxKind::GroupBox)
        w->lower();
    w->setVisible(true);
    return a;
}

void AfxWindow::ApplyProgress() {
    m_state->posPending.store(false);
    if (auto* p = qobject_cast<QProgressBar*>(m_widget.data()))
        p->setValue(m_state->pos.load());
}

LRESULT AfxWindow::DefProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_native && m_native->message == message) {
        // A message made from a Qt event: Qt's own handling of the event is the default.
        m_native->defaulted = true;
        return 0;
    }
    QWidget* w = m_widget;
    if (!w)
        return 0;
    switch (message) {
    case WM_SETTEXT: {
        const QString text = AfxQ(reinterpret_cast<const char*>(lParam));
        w->setProperty("afxText", text);
        switch (m_kind) {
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
            static_cast<QLabel*>(w)->setText((m_style & SS_NOPREFIX) ? text : StripPrefix(text));
            break;
        default:
            w->setWindowTitle(text);
            break;
        }
        return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        QString text;
        if (m_kind == AfxKind::Edit)
            text = static_cast<QLineEdit*>(w)->text();
        else if (m_kind == AfxKind::Window || m_kind == AfxKind::Dialog)
            text = w->windowTitle();
        else
            text = w->property("afxText").toString();
        const QByteArray bytes = text.toUtf8();
        if (message == WM_GETTEXTLENGTH)
            return bytes.size();
        auto* buffer = reinterpret_cast<char*>(lParam);
        const int max = static_cast<int>(wParam);
        if (!buffer || max <= 0)
            return 0;
        int n = std::min<int>(bytes.size(), max - 1);
        while (n > 0 && n < bytes.size() && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80)
            --n; // never cut a character in two
        std::memcpy(buffer, bytes.constData(), static_cast<size_t>(n));
        buffer[n] = '\0';
        return n;
    }
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            Send(WM_CLOSE, 0, 0);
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
            StartMove(QCursor::pos());
            break;
        default:
            break;
        }
        return 0;
    case WM_CLOSE:
        if (m_kind == AfxKind::Window)
            Wnd()->DestroyWindow();
        return 0;
    case WM_NCLBUTTONDOWN:
        if (wParam == HTCAPTION)
            StartMove(AfxLastMousePos());
        return 0;
    case WM_SETICON: {
        HICON& slot = wParam == ICON_BIG ? m_iconBig : m_iconSmall;
        HICON old = slot;
        slot = reinterpret_cast<HICON>(lParam);
        if (w->isWindow()) {
            QIcon icon;
            for (HICON h : {m_iconBig, m_iconSmall})
                for (const QSize& s : AfxIconOf(h).availableSizes())
                    icon.addPixmap(AfxIconOf(h).pixmap(s));
            w->setWindowIcon(icon);
        }
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? m_iconBig : m_iconSmall);
    case WM_CONTEXTMENU:
        // A child passes the request on to its parent.
        if (!w->isWindow() && m_kind != AfxKind::Edit)
            if (AfxWindow* p = FromWidget(w->parentWidget()))
                return p->Send(WM_CONTEXTMENU, wParam, lParam);
        return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORSCROLLBAR:
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    case WM_ERASEBKGND:
        return 1;
    case WM_SETFONT:
        if (const QFont* f = AfxFontOf(reinterpret_cast<HFONT>(wParam)))
            w->setFont(*f);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(AfxFontHandleOf(w->font()));
    case WM_CHAR:
        if (m_kind == AfxKind::Edit) {
            auto* e = static_cast<QLineEdit*>(w);
            if (wParam == VK_BACK)
                e->backspace();
            else if (wParam >= 32 && !e->isReadOnly())
                e->insert(QString(QChar(static_cast<char32_t>(wParam))));
        }
        return 0;
    default:
        break;
    }
    switch (m_kind) {
    case AfxKind::CheckBox:
    case AfxKind::RadioButton:
    case AfxKind::PushButton: {
        auto* b = static_cast<QAbstractButton*>(w);
        switch (message) {
        case BM_GETCHECK:
            return b->isCheckable() ? m_state->check.load() : 0;
        case BM_SETCHECK:
            if (b->isCheckable()) {
                b->setChecked(wParam == BST_CHECKED);
                m_state->check.store(wParam == BST_CHECKED ? 1 : 0);
            }
            return 0;
        case BM_GETSTATE:
            return (b->isCheckable() && b->isChecked() ? BST_CHECKED : 0) | (b->isDown() ? 4 : 0) |
                   (b->hasFocus() ? 8 : 0);
        case BM_SETSTATE:
            b->setDown(wParam != 0);
            return 0;
        case BM_CLICK:
            if (b->isEnabled())
                b->click();
            return 0;
        case BM_SETSTYLE:
            m_style = (m_style & ~0xFFFFu) | static_cast<DWORD>(wParam & 0xFFFF);
            if (lParam)
                w->update();
            return 0;
        case BM_SETIMAGE: {
            const QIcon icon = AfxIconOf(reinterpret_cast<HICON>(lParam));
            b->setIcon(icon);
            if (!icon.availableSizes().isEmpty())
                b->setIconSize(icon.availableSizes().last());
            return 0;
        }
        default:
            return 0;
        }
    }
    case AfxKind::Edit: {
        auto* e = static_cast<QLineEdit*>(w);
        switch (message) {
        case EM_SETSEL: {
            const int start = static_cast<int>(wParam), end = static_cast<int>(lParam);
            if (start < 0)
                e->deselect();
            else if (end < 0 || end > e->text().size())
                e->setSelection(start, static_cast<int>(e->text().size()) - start);
            else
                e->setSelection(start, end - start);
            return 0;
        }
        case EM_LIMITTEXT:
            e->setMaxLength(wParam ? static_cast<int>(wParam) : 32767);
            return 0;
        case EM_SETREADONLY:
            e->setReadOnly(wParam != 0);
            return TRUE;
        default:
            return 0;
        }
    }
    case AfxKind::Static:
        if (message == STM_SETICON) {
            SetStaticIcon(static_cast<QLabel*>(w), reinterpret_cast<HICON>(wParam));
            return 0;
        }
        return 0;
    case AfxKind::Progress: {
        auto* p = static_cast<QProgressBar*>(w);
        switch (message) {
        case PBM_SETPOS: {
            const int lo = m_state->lower.load(), hi = m_state->upper.load();
            const int pos = std::clamp(static_cast<int>(wParam), lo, std::max(lo, hi));
            const int old = m_state->pos.exchange(pos);
            p->setValue(pos);
            return old;
        }
        case PBM_GETPOS:
            return m_state->pos.load();
        case PBM_SETRANGE:
        case PBM_SETRANGE32: {
            const int lo = message == PBM_SETRANGE ? static_cast<short>(LOWORD(lParam))
                                                   : static_cast<int>(wParam);
            const int hi = message == PBM_SETRANGE ? static_cast<short>(HIWORD(lParam))
                                                   : static_cast<int>(lParam);
            const LRESULT old = MAKELPARAM(static_cast<WORD>(m_state->lower.load()),
                                           static_cast<WORD>(m_state->upper.load()));
            m_state->lower.store(lo);
            m_state->upper.store(hi);
            p->setRange(lo, hi);
            return old;
        }
        default:
            return 0;
        }
    }
    default:
        return 0;
    }
}
