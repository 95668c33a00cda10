// Messages between threads: SendMessage waits for the window's thread, PostMessage queues.
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPalette>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <thread>

#include "Dc.h"
#include "QueuedCall.h"
#include "WinApp.h"
#include "WndImpl.h"

std::shared_mutex& AfxWindowsLock();
bool AfxIsLiveWindowLocked(const AfxWindow* w);

namespace {
// Releases the waiting sender when the call has run or was dropped with its window.
// A one-shot signal from the UI thread to a waiting sender (standard primitives, so that the
// thread sanitizer sees the hand-over).
class Waiter {
public:
    void release() {
        std::lock_guard g(m_lock);
        m_done = true;
        m_cv.notify_all();
    }
    void acquire() {
        std::unique_lock g(m_lock);
        m_cv.wait(g, [this] { return m_done; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_done = false;
};

struct CallDone {
    explicit CallDone(Waiter* w) : waiter(w) {}
    CallDone(const CallDone&) = delete;
    CallDone& operator=(const CallDone&) = delete;
    ~CallDone() { waiter->release(); }
    Waiter* waiter;
};
} // namespace

// Runs call on the UI thread for a live window and waits for it; 0 when the window is gone
// (also when it goes away before the call ran).
LRESULT CallOnWindowThread(HWND hWnd, const std::function<LRESULT(AfxWindow*)>& call) {
    LRESULT result = 0;
    Waiter done;
    {
        std::shared_lock lock(AfxWindowsLock());
        auto* a = reinterpret_cast<AfxWindow*>(hWnd);
        if (!hWnd || !AfxIsLiveWindowLocked(a))
            return 0;
        auto guard = std::make_shared<CallDone>(&done);
        AfxPostCall(a, [a, &call, &result, guard] { result = call(a); });
    }
    done.acquire();
    return result;
}

namespace {
// Handles this thread validated, with the destroy epoch at the time (see AfxDestroyEpoch).
struct FastHandle {
    HWND hWnd = nullptr;
    AfxWindow* window = nullptr;
    std::uint64_t epoch = 0;
};
thread_local FastHandle t_fastHandles[64];

// This thread's reader slot, taken at its first use and given back when the thread ends; none
// when all are taken (the thread then validates every handle under the lock).
struct ReaderSlotClaim {
    AfxFastReaderSlot* slot = nullptr;
    ReaderSlotClaim() {
        AfxFastReaderSlot* table = AfxFastReaderSlots();
        for (int i = 0; i < kAfxFastReaderSlots && !slot; ++i) {
            bool free = false;
            if (table[i].taken.compare_exchange_strong(free, true))
                slot = &table[i];
        }
    }
    ~ReaderSlotClaim() {
        if (slot)
            slot->taken.store(false);
    }
};
thread_local ReaderSlotClaim t_readerSlot;

// On the window's own thread: a position equal to the one shown (a table sets it once per row,
// and it changes a hundred times) and PBM_GETPOS are answered without the dispatch; a new
// position goes through the control, which shows it at once.
bool TryUiProgress(HWND hWnd, UINT message, WPARAM wParam, LRESULT* result) {
    thread_local HWND t_hWnd = nullptr;
    thread_local AfxWindow* t_window = nullptr;
    thread_local std::uint64_t t_epoch = ~std::uint64_t(0);
    // Windows are destroyed on this thread: an unchanged epoch keeps the handle valid.
    if (t_hWnd != hWnd || t_epoch != AfxDestroyEpoch().load()) {
        std::shared_lock lock(AfxWindowsLock());
        auto* a = reinterpret_cast<AfxWindow*>(hWnd);
        if (!hWnd || !AfxIsLiveWindowLocked(a))
            return false;
        t_hWnd = hWnd, t_window = a, t_epoch = AfxDestroyEpoch().load();
    }
    AfxWindow* a = t_window;
    if (a->m_kind != AfxKind::Progress || !a->m_fastProgress)
        return false;
    if (message == PBM_GETPOS) {
        *result = a->m_pos.load();
        return true;
    }
    const int lo = a->m_lower.load(), hi = a->m_upper.load();
    const int pos = std::clamp(static_cast<int>(wParam), lo, std::max(lo, hi));
    if (pos != a->m_pos.load() || a->m_posPending.load())
        return false;
    *result = pos;
    return true;
}

// Answers the messages a run sends once per table cell or row (checkbox state, progress
// position) from the control's atomic mirror, without a lock, a lookup or a thread trip.
// On the window's own thread only BM_GETCHECK: there a new position is shown at once.
bool TryFastMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message != BM_GETCHECK && message != PBM_SETPOS && message != PBM_GETPOS)
        return false;
    thread_local int t_ui = -1;
    if (t_ui < 0 && QCoreApplication::instance())
        t_ui = AfxIsUiThread() ? 1 : 0;
    if (message != BM_GETCHECK && t_ui != 0)
        return TryUiProgress(hWnd, message, wParam, result);
    FastHandle& h = t_fastHandles[(reinterpret_cast<std::uintptr_t>(hWnd) >> 4) % 64];
    bool done = false;
    if (AfxFastReaderSlot* slot = t_readerSlot.slot) {
        slot->busy.store(true);
        if (h.hWnd == hWnd && hWnd && h.epoch == AfxDestroyEpoch().load())
            done = h.window->TryFastSend(message, wParam, lParam, result);
        slot->busy.store(false, std::memory_order_release);
        if (done || (h.hWnd == hWnd && h.epoch == AfxDestroyEpoch().load()))
            return done;
    }
    std::shared_lock lock(AfxWindowsLock());
    auto* a = reinterpret_cast<AfxWindow*>(hWnd);
    if (!hWnd || !AfxIsLiveWindowLocked(a))
        return false;
    h = FastHandle{hWnd, a, AfxDestroyEpoch().load()};
    return a->TryFastSend(message, wParam, lParam, result);
}
} // namespace

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT fast = 0;
    if (TryFastMessage(hWnd, message, wParam, lParam, &fast))
        return fast;
    if (AfxIsUiThread()) {
        AfxWindow* a = AfxWindow::FromHandle(hWnd);
        return a ? a->Send(message, wParam, lParam) : 0;
    }
    return CallOnWindowThread(hWnd, [&](AfxWindow* a) { return a->Send(message, wParam, lParam); });
}

void CCheckReader::Bind(HWND hWnd) {
    m_hWnd = hWnd;
    m_state.reset();
    std::shared_lock lock(AfxWindowsLock());
    auto* a = reinterpret_cast<AfxWindow*>(hWnd);
    if (hWnd && AfxIsLiveWindowLocked(a))
        m_state = a->m_checkState;
}

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    std::shared_lock lock(AfxWindowsLock());
    auto* a = reinterpret_cast<AfxWindow*>(hWnd);
    if (!hWnd || !AfxIsLiveWindowLocked(a))
        return FALSE;
    AfxPostCall(a, [a, message, wParam, lParam] { a->Send(message, wParam, lParam); });
    return TRUE;
}

bool AfxWindow::TryFastSend(UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
    // The checkbox state and the progress position are mirrored atomically: a worker reads
    // and sets them without waiting, with the same effect as the message.
    const bool button = m_kind == AfxKind::CheckBox || m_kind == AfxKind::RadioButton;
    if (message == BM_GETCHECK && button && m_fastCheck) {
        *result = m_checkState->check.load();
        return true;
    }
    if (m_kind == AfxKind::Progress && m_fastProgress) {
        if (message == PBM_GETPOS) {
            *result = m_pos.load();
            return true;
        }
        if (message == PBM_SETPOS) {
            const int lo = m_lower.load(), hi = m_upper.load();
            const int pos = std::clamp(static_cast<int>(wParam), lo, std::max(lo, hi));
            *result = m_pos.exchange(pos);
            // The bar is only redrawn for a new position (a table sets it once per row).
            if (*result != pos && !m_posPending.exchange(true))
                AfxPostCall(this, [this] { ApplyProgress(); });
            return true;
        }
    }
    return false;
}

BOOL IsWindow(HWND hWnd) {
    return AfxWindow::FromHandle(hWnd) != nullptr;
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
    // Returns whether the window was disabled before, as on Windows.
    if (!AfxIsUiThread())
        return static_cast<BOOL>(CallOnWindowThread(
            hWnd, [&](AfxWindow* a) -> LRESULT { return EnableWindow(a->Handle(), bEnable); }));
    AfxWindow* a = AfxWindow::FromHandle(hWnd);
    if (!a || !a->Widget())
        return FALSE;
    const BOOL wasDisabled = !a->Widget()->isEnabled();
    a->Widget()->setEnabled(bEnable != FALSE);
    if (bEnable)
        a->m_style &= ~WS_DISABLED;
    else
        a->m_style |= WS_DISABLED;
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hWnd) {
    if (!AfxIsUiThread())
        return static_cast<BOOL>(CallOnWindowThread(
            hWnd, [](AfxWindow* a) -> LRESULT { return IsWindowEnabled(a->Handle()); }));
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
    if (!hDlg || !AfxIsLiveWindowLocked(d))
        return nullptr;
    for (AfxWindow* c : d->m_children)
        if (c->m_id == nID)
            return c->Handle();
    return nullptr;
}

HWND GetParent(HWND hWnd) {
    AfxWindow* a = AfxWindow::FromHandle(hWnd);
    if (!a || !a->Widget() || !a->Widget()->parentWidget())
        return nullptr;
    QWidget* p = a->Widget()->isWindow() ? a->Widget()->parentWidget()->window()
                                         : a->Widget()->parentWidget();
    AfxWindow* pa = AfxWindow::FromWidget(p);
    return pa ? pa->Handle() : nullptr;
}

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

void AfxApplyStyle(AfxWindow* a, DWORD oldStyle);

LONG SetWindowLong(HWND hWnd, int index, LONG value) {
    AfxWindow* a = AfxWindow::FromHandle(hWnd);
    if (!a)
        return 0;
    LONG old = GetWindowLong(hWnd, index);
    if (index == GWL_STYLE) {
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

BOOL GetCursorPos(LPPOINT lpPoint) {
    const QPoint p = QCursor::pos();
    lpPoint->x = p.x(), lpPoint->y = p.y();
    return TRUE;
}

BOOL ReleaseCapture() {
    if (QWidget* g = QWidget::mouseGrabber())
        g->releaseMouse();
    return TRUE;
}

BOOL SetForegroundWindow(HWND hWnd) {
    AfxWindow* a = AfxWindow::FromHandle(hWnd);
    if (!a || !a->Widget())
        return FALSE;
    QWidget* w = a->Widget()->window();
    w->raise();
    w->activateWindow();
    return TRUE;
}

HWND GetForegroundWindow() {
    AfxWindow* a = AfxWindow::FromWidget(QApplication::activeWindow());
    return a ? a->Handle() : nullptr;
}

HWND GetFocus() {
    AfxWindow* a = AfxWindow::FromWidget(QApplication::focusWidget());
    return a ? a->Handle() : nullptr;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT t) {
    AfxWindow* a = t ? AfxWindow::FromHandle(t->hwndTrack) : nullptr;
    if (!a)
        return FALSE;
    if (t->dwFlags & TME_LEAVE)
        a->m_trackLeave = !(t->dwFlags & TME_CANCEL);
    return TRUE;
}

COLORREF GetSysColor(int nIndex) {
    const QPalette pal = QApplication::palette();
    QColor c;
    switch (nIndex) {
    case COLOR_WINDOW:
        c = pal.color(QPalette::Base);
        break;
    case COLOR_WINDOWTEXT:
        c = pal.color(QPalette::Text);
        break;
    case COLOR_BTNFACE:
        c = pal.color(QPalette::Button);
        break;
    case COLOR_GRAYTEXT:
        c = pal.color(QPalette::Disabled, QPalette::Text);
        break;
    case COLOR_BTNTEXT:
        c = pal.color(QPalette::ButtonText);
        break;
    default:
        c = pal.color(QPalette::Window);
        break;
    }
    return RGB(c.red(), c.green(), c.blue());
}

int GetSystemMetrics(int) {
    return 0;
}

void Sleep(DWORD milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

DWORD GetTickCount() {
    using namespace std::chrono;
    return static_cast<DWORD>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// ---- Timers ---------------------------------------------------------------------------------
UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void*) {
    AfxWindow* a = GetAfxWindow();
    if (!a)
        return 0;
    const QString name = QStringLiteral("afxTimer%1").arg(nIDEvent);
    delete a->findChild<QTimer*>(name, Qt::FindDirectChildrenOnly);
    auto* timer = new QTimer(a);
    timer->setObjectName(name);
    HWND h = m_hWnd;
    QObject::connect(timer, &QTimer::timeout, a,
                     [h, nIDEvent] { ::SendMessage(h, WM_TIMER, nIDEvent, 0); });
    timer->start(static_cast<int>(nElapse));
    return nIDEvent;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
    AfxWindow* a = GetAfxWindow();
    if (!a)
        return FALSE;
    QTimer* t = a->findChild<QTimer*>(QStringLiteral("afxTimer%1").arg(nIDEvent),
                                      Qt::FindDirectChildrenOnly);
    delete t;
    return t != nullptr;
}
