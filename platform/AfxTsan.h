// Hand-offs through Qt's event queue, made visible to ThreadSanitizer. Qt is built without the
// sanitizer, so the order that its queue and semaphores give (what a thread did before posting
// a call comes before the call; what the call did comes before the poster's wake-up) is
// invisible to it. Under the sanitizer an instrumented lock states that order; otherwise these
// do nothing.
#pragma once

#if defined(__SANITIZE_THREAD__)
#include <mutex>

inline std::mutex& AfxHandOffLock() {
    static std::mutex lock;
    return lock;
}
// Posts with the lock held: the posted call, which takes the lock first, comes after.
template <class F> void AfxHandOff(F&& post) {
    std::lock_guard g(AfxHandOffLock());
    post();
}
// At the start and at the end of a posted call, and where its poster wakes up.
inline void AfxTakeOver() {
    std::lock_guard g(AfxHandOffLock());
}
#else
template <class F> void AfxHandOff(F&& post) {
    post();
}
inline void AfxTakeOver() {}
#endif
