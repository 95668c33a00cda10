// The native window behind a CWnd (WndImpl.h): the registry of live windows, their lifetimes
// (a CWnd attached and detached, the window destroyed) and a message sent to a window's map.
// Qt events become messages in WndEvents.cpp, the classes' own handling is DefWndProc.cpp and
// the controls are made in ControlCreate.cpp.
#include "WndImpl.h"

#include <QAbstractButton>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <unordered_set>

#include "Menu.h"

// ---- The registry of live windows (handles may be used from any thread) -------------------
namespace {
// Guards the set below and also the m_parent and m_children links, which change only under a
// unique lock. The mutex is not recursive, so code already holding it must ask
// AfxIsLiveWindowLocked, as FromHandle and FromWidget would lock again.
std::shared_mutex g_windowsLock;
std::unordered_set<const AfxWindow*>& Windows() {
    // Being local, the set is built on first use, whatever the order in which globals are
    // constructed.
    static std::unordered_set<const AfxWindow*> windows;
    return windows;
}
} // namespace

std::shared_mutex& AfxWindowsLock() {
    return g_windowsLock;
}

// Only the address is compared and w is never dereferenced, so a dangling pointer may be asked
// about.
bool AfxIsLiveWindowLocked(const AfxWindow* w) {
    return Windows().count(w) != 0;
}

AfxWindow::AfxWindow(QWidget* widget, AfxKind kind, int id, DWORD style, DWORD exStyle)
    : QObject(widget), m_kind(kind), m_id(id), m_style(style), m_exStyle(exStyle),
      m_widget(widget) {
    // The way back from a widget to its window, read by FromWidget and by the child's constructor
    // below.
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
        // A top-level widget's parent is merely its owner, so it gets no m_parent link. The
        // property is read directly because FromWidget would take the lock a second time.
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
    // textChanged also fires when the program sets the text, so EN_CHANGE is not limited to
    // typing.
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        QObject::connect(edit, &QLineEdit::textChanged, this, [this] { NotifyParent(EN_CHANGE); });
}

AfxWindow::~AfxWindow() {
    {
        // The window leaves the registry before anything else is undone, so other threads stop
        // finding it while the rest is taken down.
        std::unique_lock lock(g_windowsLock);
        Windows().erase(this);
        // m_state is shared and may outlive the window; this flag tells its other holders.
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

// A handle is the window's address, looked up before any use. The lock ends with the call, so the
// result does not keep the window alive.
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
    // Moving the unique_ptr above left the default CWnd at its address, so earlier pointers to it
    // still hold.
    m_wnd = pWnd;
    pWnd->m_hWnd = Handle();
    UpdateFastFlags();
}

void AfxWindow::Detach(CWnd* pWnd) {
    // A CWnd that has already been replaced by another must not remove its successor.
    if (m_wnd.load() != pWnd)
        return;
    // The default set aside by Attach returns: after Attach(a) and Detach(a), Wnd() gives the same
    // object as before.
    if (!m_retiredWnds.empty()) {
        m_defaultWnd = std::move(m_retiredWnds.back());
        m_retiredWnds.pop_back();
    }
    // Wnd() returns early while m_wnd is set, so it is cleared first to let the default be
    // installed.
    m_wnd = nullptr;
    Wnd();
    UpdateFastFlags();
}

// Walks the maps from the CWnd's class to its bases; an entry with nMessage 0 ends each map. A
// check box whose class maps BM_GETCHECK gets fastCheck false, so the query goes through its
// handler.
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
    // A handler may delete this window; the guard then turns null and m_native is not written.
    QPointer<AfxWindow> self(this);
    CWnd* w = Wnd();
    NativeScope* saved = m_native;
    // Hidden during the call so that a nested message's DefProc does not mark the outer Qt event
    // as defaulted.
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
    // The id goes in the low word and the code in the high word: EN_CHANGE (0x0300) from edit 1012
    // (0x03F4) gives 0x030003F4.
    p->Send(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(m_id), static_cast<WORD>(code)),
            reinterpret_cast<LPARAM>(Handle()));
}
