// Messages between threads: SendMessage waits for the window's thread, PostMessage queues, and
// the checkbox and progress messages of a run are answered from the control's shared state.
#include <QCoreApplication>
#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "QueuedCall.h"
#include "WinApp.h"
#include "WndCall.h"
#include "WndImpl.h"

namespace {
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

// Releases the waiting sender when the call has run or was dropped with its window.
struct CallDone {
    explicit CallDone(Waiter* w) : waiter(w) {}
    CallDone(const CallDone&) = delete;
    CallDone& operator=(const CallDone&) = delete;
    ~CallDone() { waiter->release(); }
    Waiter* waiter;
};
} // namespace

BOOL AfxCallInWindowThread(HWND hWnd, const std::function<void()>& fn) {
    if (AfxIsUiThread()) {
        if (!::IsWindow(hWnd))
            return FALSE;
        fn();
        return TRUE;
    }
    Waiter done;
    bool ran = false; // written before the release of done, read after its acquire
    {
        // Under the lock the window cannot go before the call is queued to it; once queued, the
        // call is dropped with the window.
        std::shared_lock lock(AfxWindowsLock());
        auto* a = reinterpret_cast<AfxWindow*>(hWnd);
        if (!hWnd || !AfxIsLiveWindowLocked(a))
            return FALSE;
        auto guard = std::make_shared<CallDone>(&done);
        AfxPostCall(a, [&fn, &ran, guard] {
            fn();
            ran = true;
        });
    }
    done.acquire();
    return ran ? TRUE : FALSE;
}

namespace {
// The control states of the handles this thread sent a checkbox or progress message to. A
// state outlives its window and says when the window is gone; the handle is then looked up
// again (a new window may have the same address).
struct KnownState {
    HWND hWnd = nullptr;
    std::shared_ptr<AfxControlState> state;
};
thread_local KnownState t_known[64];

// The shared state of a live window; the registry lock only for a handle not seen before.
AfxControlState* StateOf(HWND hWnd) {
    KnownState& k = t_known[(reinterpret_cast<std::uintptr_t>(hWnd) >> 4) % 64];
    if (hWnd && k.hWnd == hWnd && k.state->live.load())
        return k.state.get();
    std::shared_lock lock(AfxWindowsLock());
    auto* a = reinterpret_cast<AfxWindow*>(hWnd);
    if (!hWnd || !AfxIsLiveWindowLocked(a))
        return nullptr;
    k = KnownState{hWnd, a->m_state};
    return k.state.get();
}

// Queues the bar's redraw for the position a worker set.
void ShowPositionLater(HWND hWnd) {
    std::shared_lock lock(AfxWindowsLock());
    auto* a = reinterpret_cast<AfxWindow*>(hWnd);
    if (AfxIsLiveWindowLocked(a))
        AfxPostCall(a, [a] { a->ApplyProgress(); });
}

// Answers the messages a run sends once per table cell or row (checkbox state, progress
// position) from the control's shared state, without a lock or a thread trip. A worker's new
// position is shown by a queued redraw, once per change; on the window's own thread a new
// position goes through the control, which shows it at once.
bool TryFastMessage(HWND hWnd, UINT message, WPARAM wParam, LRESULT* result) {
    if (message != BM_GETCHECK && message != PBM_SETPOS && message != PBM_GETPOS)
        return false;
    AfxControlState* s = StateOf(hWnd);
    if (!s)
        return false;
    if (message == BM_GETCHECK) {
        if (!s->fastCheck.load())
            return false;
        *result = s->check.load();
        return true;
    }
    if (!s->fastProgress.load())
        return false;
    if (message == PBM_GETPOS) {
        *result = s->pos.load();
        return true;
    }
    const int lo = s->lower.load(), hi = s->upper.load();
    const int pos = std::clamp(static_cast<int>(wParam), lo, std::max(lo, hi));
    thread_local int t_ui = -1;
    if (t_ui < 0 && QCoreApplication::instance())
        t_ui = AfxIsUiThread() ? 1 : 0;
    if (t_ui != 0) {
        // The position shown already (a table sets it once per row) needs no dispatch.
        if (pos != s->pos.load() || s->posPending.load())
            return false;
        *result = pos;
        return true;
    }
    *result = s->pos.exchange(pos);
    if (*result != pos && !s->posPending.exchange(true))
        ShowPositionLater(hWnd);
    return true;
}
} // namespace

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (TryFastMessage(hWnd, message, wParam, &result))
        return result;
    if (AfxIsUiThread()) {
        AfxWindow* a = AfxWindow::FromHandle(hWnd);
        return a ? a->Send(message, wParam, lParam) : 0;
    }
    // 0 when the window is gone (also when it goes away before the message was served).
    AfxCallInWindowThread(hWnd, [&] {
        if (AfxWindow* a = AfxWindow::FromHandle(hWnd))
            result = a->Send(message, wParam, lParam);
    });
    return result;
}

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    std::shared_lock lock(AfxWindowsLock());
    auto* a = reinterpret_cast<AfxWindow*>(hWnd);
    if (!hWnd || !AfxIsLiveWindowLocked(a))
        return FALSE;
    AfxPostCall(a, [a, message, wParam, lParam] { a->Send(message, wParam, lParam); });
    return TRUE;
}

void CCheckReader::Bind(HWND hWnd) {
    m_hWnd = hWnd;
    m_state.reset();
    std::shared_lock lock(AfxWindowsLock());
    auto* a = reinterpret_cast<AfxWindow*>(hWnd);
    if (hWnd && AfxIsLiveWindowLocked(a))
        m_state = a->m_state;
}
