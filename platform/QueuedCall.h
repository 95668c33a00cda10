// Calls that another thread hands to an object's thread (the UI thread) through Qt's event queue.
// Qt orders the post before the call by a lock of its own, which the thread sanitizer cannot see
// (the system's Qt is not built with it), so every such hand-over would read as a race. In a
// build with the thread sanitizer these helpers state that order; elsewhere they are the bare
// QMetaObject::invokeMethod calls.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <type_traits>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#define QUAVIO_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUAVIO_TSAN 1
#endif
#endif

namespace afx_queue {
#ifdef QUAVIO_TSAN
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
// Stands for Qt's queue lock: a post releases it, a queued call acquires it and releases it at
// its end (for the poster that waits for the call).
inline char g_queue;
inline void Release(const void* token = &g_queue) {
    __tsan_release(const_cast<void*>(token));
}
inline void Acquire(const void* token = &g_queue) {
    __tsan_acquire(const_cast<void*>(token));
}
// What Qt does while posting (the event and the call's copy) is ordered by its lock too.
inline void PostBegins() {
    Release();
    __tsan_ignore_thread_begin();
}
inline void PostEnds() {
    __tsan_ignore_thread_end();
}
#else
inline void Release(const void* = nullptr) {}
inline void Acquire(const void* = nullptr) {}
inline void PostBegins() {}
inline void PostEnds() {}
#endif

// The call as Qt keeps it. Qt frees it after it ran, on either thread (the last reference to
// it goes through a counter of Qt's own), and with it what it holds: that comes after the call.
template <typename F> class Ordered {
public:
    explicit Ordered(F f) : m_f(std::move(f)) {}
    Ordered(Ordered&&) = default;
    ~Ordered() { Acquire(this); }
    void operator()() {
        Acquire();
        m_f();
        Release();
        Release(this);
    }

private:
    F m_f;
};
} // namespace afx_queue

// Queues f to run on target's thread and returns.
template <typename F> void AfxPostCall(QObject* target, F&& f) {
    afx_queue::PostBegins();
    QMetaObject::invokeMethod(target, afx_queue::Ordered<std::decay_t<F>>(std::forward<F>(f)),
                              Qt::QueuedConnection);
    afx_queue::PostEnds();
}

// Runs f on target's thread (another thread than this one) and waits until it has run.
template <typename F> void AfxSendCall(QObject* target, F&& f) {
    afx_queue::PostBegins();
    QMetaObject::invokeMethod(target, afx_queue::Ordered<std::decay_t<F>>(std::forward<F>(f)),
                              Qt::BlockingQueuedConnection);
    afx_queue::PostEnds();
    afx_queue::Acquire();
}
