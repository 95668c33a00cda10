#include "WndCall.h"

#include <QSemaphore>
#include <atomic>
#include <memory>
#include <shared_mutex>

#include "WinApp.h"
#include "WndImpl.h"

std::shared_mutex& AfxWindowsLock();
bool AfxIsLiveWindowLocked(const AfxWindow* w);

namespace {
// Releases the waiting caller when the call has run or was dropped with its window. Never
// copied: only the one held by the queued call may release.
struct CallDone {
    explicit CallDone(QSemaphore* s) : semaphore(s) {}
    CallDone(const CallDone&) = delete;
    CallDone& operator=(const CallDone&) = delete;
    ~CallDone() { semaphore->release(); }
    QSemaphore* semaphore;
};
} // namespace

BOOL AfxCallInWindowThread(HWND hWnd, const std::function<void()>& fn) {
    if (AfxIsUiThread()) {
        if (!::IsWindow(hWnd))
            return FALSE;
        fn();
        return TRUE;
    }
    QSemaphore done;
    std::atomic<bool> ran{false};
    {
        std::shared_lock lock(AfxWindowsLock());
        auto* a = reinterpret_cast<AfxWindow*>(hWnd);
        if (!hWnd || !AfxIsLiveWindowLocked(a))
            return FALSE;
        auto guard = std::make_shared<CallDone>(&done);
        QMetaObject::invokeMethod(
            a,
            [&fn, &ran, guard] {
                fn();
                ran = true;
            },
            Qt::QueuedConnection);
    }
    done.acquire();
    return ran ? TRUE : FALSE;
}
