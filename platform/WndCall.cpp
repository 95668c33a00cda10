#include "WndCall.h"

#include <QSemaphore>
#include <atomic>
#include <memory>
#include <shared_mutex>

#include "AfxTsan.h"
#include "WinApp.h"
#include "WndImpl.h"

std::shared_mutex& AfxWindowsLock();
bool AfxIsLiveWindowLocked(const AfxWindow* w);

namespace {
// Releases the waiting caller when the call has run or was dropped with its window.
struct CallDone {
    explicit CallDone(QSemaphore* s) : semaphore(s) {}
    CallDone(const CallDone&) = delete; // a copy would release the caller a second time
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
        AfxHandOff([&] {
            QMetaObject::invokeMethod(
                a,
                [&fn, &ran, guard] {
                    AfxTakeOver();
                    fn();
                    ran = true;
                    AfxTakeOver();
                },
                Qt::QueuedConnection);
        });
    }
    done.acquire();
    AfxTakeOver();
    return ran ? TRUE : FALSE;
}
