// The worker pool: threads that sleep between Runs and share out each Run's tasks.
#include "WorkerPool.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sched.h>
#include <string>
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
    constexpr int kMost = 8;
    // The cores this process may run on (taskset, a scheduler's CPU set) ...
    int n = 0;
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        n = CPU_COUNT(&set);
    if (n <= 0)
        n = static_cast<int>(std::thread::hardware_concurrency());
    // ... and no more than the CPU time its cgroups (v2) allow: cpu.max is "QUOTA PERIOD" or
    // "max PERIOD", in this process's cgroup and in each one above it.
    std::ifstream self("/proc/self/cgroup");
    std::string line, group;
    while (std::getline(self, line))
        if (line.rfind("0::", 0) == 0)
            group = line.substr(3);
    for (bool more = !group.empty(); more;) {
        std::ifstream max("/sys/fs/cgroup" + group + "/cpu.max");
        std::string quota;
        long long period = 0;
        if (max >> quota >> period && quota != "max" && period > 0) {
            const long long q = std::atoll(quota.c_str());
            if (q > 0)
                n = std::min<long long>(n, std::max<long long>(1, (q + period - 1) / period));
        }
        more = group.size() > 1;
        group = group.substr(0, std::max<std::size_t>(group.rfind('/'), 1));
        if (group == "/")
            group.clear(); // the root's cpu.max is /sys/fs/cgroup/cpu.max (absent: no limit)
    }
    return std::clamp(n, 1, kMost);
}
