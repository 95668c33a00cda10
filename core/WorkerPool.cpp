// The worker pool: threads that sleep between Runs and share out each Run's tasks.
#include "WorkerPool.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <system_error>

CWorkerPool::CWorkerPool(int threads, int failThread) : m_nAsked(std::max(1, threads)) {
    try {
        m_threads.reserve(static_cast<std::size_t>(m_nAsked - 1));
        for (int i = 1; i < m_nAsked; ++i) {
            if (i == failThread)
                throw std::system_error(EAGAIN, std::generic_category());
            m_threads.emplace_back([this] { Work(); });
            ++m_nThreads;
        }
    } catch (const std::system_error& e) {
        m_nStartError = e.code().value() ? e.code().value() : EAGAIN;
    } catch (const std::bad_alloc&) {
        m_nStartError = ENOMEM;
    }
}

void CWorkerPool::Work() {
    std::uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [&] { return m_bQuit || m_nGeneration != seen; });
            if (m_bQuit)
                return;
            seen = m_nGeneration;
            ++m_nBusy;
        }
        Drain();
        std::lock_guard lock(m_lock);
        if (--m_nBusy == 0)
            m_done.notify_all();
    }
}

CWorkerPool::~CWorkerPool() {
    {
        std::lock_guard lock(m_lock);
        m_bQuit = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

void CWorkerPool::Drain() {
    for (;;) {
        std::int64_t i;
        const std::function<void(std::int64_t)>* task;
        {
            std::lock_guard lock(m_lock);
            if (!m_pTask || m_nNext >= m_nCount)
                return;
            i = m_nNext++;
            task = m_pTask;
        }
        (*task)(i);
    }
}

void CWorkerPool::Run(std::int64_t count, const std::function<void(std::int64_t)>& task) {
    if (count <= 0)
        return;
    if (m_threads.empty() || count == 1) {
        for (std::int64_t i = 0; i < count; ++i)
            task(i);
        return;
    }
    {
        std::lock_guard lock(m_lock);
        m_pTask = &task;
        m_nCount = count;
        m_nNext = 0;
        ++m_nGeneration;
    }
    m_wake.notify_all();
    Drain();
    std::unique_lock lock(m_lock);
    // Every task has been handed out; wait for the workers that still run one.
    m_done.wait(lock, [&] { return m_nBusy == 0; });
    m_pTask = nullptr;
}

int CWorkerPool::DefaultThreads() {
    constexpr unsigned kMost = 8;
    const unsigned n = std::thread::hardware_concurrency();
    return n ? static_cast<int>(std::min(n, kMost)) : 1;
}
