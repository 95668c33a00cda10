// The worker pool: threads that sleep while no group has a task ready and take the tasks of
// the groups in the order they were made, each group's in the order they were added.
#include "WorkerPool.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sched.h>
#include <string>
#include <system_error>
#include <utility>

// Shares numbered tasks between an owner thread and pool threads. Groups hang on a linked list
// under one pool lock; a thread takes a group's next number under that lock, drops the lock while
// the task runs, and retakes it to record the end. Pool threads sleep on the pool's condition, an
// owner on its group's own. Owners run tasks too, so a pool with no started thread still finishes
// its work. Groups must be gone before the pool is destroyed, since they unlink themselves from
// it. The last part sizes a pool from CPU affinity and cgroup limits.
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
        // A code of 0 would read as success in StartError, so EAGAIN stands in for it.
        m_nStartError = e.code().value() ? e.code().value() : EAGAIN;
    } catch (const std::bad_alloc&) {
        m_nStartError = ENOMEM;
    }
}

CWorkerPool::~CWorkerPool() {
    {
        // Set under the lock, so a thread that has just found m_bQuit false is already waiting
        // when the notification comes and cannot sleep through it.
        std::lock_guard lock(m_lock);
        m_bQuit = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

CWorkerPool::CTaskGroup* CWorkerPool::FindReady() const {
    for (CTaskGroup* g = m_pFirst; g; g = g->m_pNext)
        if (g->HasReady())
            return g;
    return nullptr;
}

void CWorkerPool::Work() {
    std::unique_lock lock(m_lock);
    for (;;) {
        if (CTaskGroup* group = FindReady()) {
            group->RunTaken(group->m_nNext++, lock);
            continue;
        }
        if (m_bQuit)
            return;
        ++m_nIdle;
        m_wake.wait(lock);
        --m_nIdle;
    }
}

void CWorkerPool::Run(std::int64_t count, const Task& task, int most) {
    if (count <= 0)
        return;
    // Here an exception leaves at once and skips the later tasks; through a group the others still
    // run before Wait rethrows.
    if (m_threads.empty() || count == 1 || most == 1) {
        for (std::int64_t i = 0; i < count; ++i)
            task(i);
        return;
    }
    CTaskGroup group(this, task, most);
    group.Add(count);
    group.Wait();
}

CWorkerPool::CTaskGroup::CTaskGroup(CWorkerPool* pool, const Task& task, int most, int window)
    : m_pPool(pool && !pool->m_threads.empty() ? pool : nullptr), m_task(task),
      m_nMost(std::max(0, most)), m_nWindow(std::max(0, window)) {
    if (m_nWindow > 0) {
        m_ended = std::make_unique<std::int64_t[]>(static_cast<std::size_t>(m_nWindow));
        std::fill_n(m_ended.get(), m_nWindow, -1);
    }
    if (!m_pPool)
        return;
    std::lock_guard lock(m_pPool->m_lock);
    m_pPrev = m_pPool->m_pLast;
    (m_pPrev ? m_pPrev->m_pNext : m_pPool->m_pFirst) = this;
    m_pPool->m_pLast = this;
}

CWorkerPool::CTaskGroup::~CTaskGroup() {
    if (!m_pPool)
        return;
    std::unique_lock lock(m_pPool->m_lock);
    m_nAdded = m_nNext; // the tasks not begun are not run
    // With -1 wanted, the last running task wakes this wait; only then may the group be unlinked
    // and its memory go.
    m_nWanted = -1;
    m_wake.wait(lock, [&] { return m_nRunning == 0; });
    (m_pPrev ? m_pPrev->m_pNext : m_pPool->m_pFirst) = m_pNext;
    (m_pNext ? m_pNext->m_pPrev : m_pPool->m_pLast) = m_pPrev;
}

bool CWorkerPool::CTaskGroup::HasReady() const {
    return m_nNext < m_nAdded && (m_nMost == 0 || m_nRunning < m_nMost);
}

void CWorkerPool::CTaskGroup::RunTaken(std::int64_t i, std::unique_lock<std::mutex>& lock) {
    ++m_nRunning;
    lock.unlock();
    std::exception_ptr error;
    try {
        m_task(i);
    } catch (...) {
        error = std::current_exception();
    }
    lock.lock();
    if (error && !m_error)
        m_error = error;
    // A group held at its `most` has room again: a thread that waits may take the next task.
    if (m_nRunning-- == m_nMost && m_nNext < m_nAdded && m_pPool->m_nIdle > 0)
        m_pPool->m_wake.notify_one();
    // Slots are reused: with a window of 4, tasks 2 and 6 both mark slot 2, hence the limit on
    // uncollected tasks.
    if (m_nWindow > 0)
        m_ended[static_cast<std::size_t>(i % m_nWindow)] = i;
    // Notified with the lock still held: the owner cannot return from its wait and destroy the
    // group until this thread has let go of it.
    if (m_nWanted == i || (m_nWanted == -1 && m_nRunning == 0))
        m_wake.notify_one();
}

void CWorkerPool::CTaskGroup::Add(std::int64_t count) {
    if (count <= 0)
        return;
    if (!m_pPool) {
        m_nAdded += count;
        return;
    }
    std::int64_t wake, idle;
    {
        std::lock_guard lock(m_pPool->m_lock);
        m_nAdded += count;
        idle = m_pPool->m_nIdle;
        // Wakes no more threads than can start: count 10, most 4 and 1 running gives 3; with no
        // limit, the idle count caps it.
        wake = std::min<std::int64_t>(count, m_nMost ? m_nMost - m_nRunning : idle);
    }
    if (wake >= idle)
        m_pPool->m_wake.notify_all();
    else
        while (wake-- > 0)
            m_pPool->m_wake.notify_one();
}

void CWorkerPool::CTaskGroup::Wait() {
    if (!m_pPool) {
        while (m_nNext < m_nAdded)
            m_task(m_nNext++);
        return;
    }
    std::unique_lock lock(m_pPool->m_lock);
    for (;;) {
        if (HasReady()) {
            RunTaken(m_nNext++, lock);
            continue;
        }
        if (m_nNext >= m_nAdded && m_nRunning == 0)
            break;
        m_nWanted = -1;
        m_wake.wait(lock);
        m_nWanted = -2;
    }
    if (std::exception_ptr error = std::exchange(m_error, nullptr)) {
        lock.unlock();
        std::rethrow_exception(error);
    }
}

std::int64_t CWorkerPool::CTaskGroup::Collect() {
    const std::int64_t i = m_nCollected;
    if (!m_pPool) {
        if (m_nNext == i && i < m_nAdded)
            m_task(m_nNext++);
        ++m_nCollected;
        return i;
    }
    std::unique_lock lock(m_pPool->m_lock);
    while (m_ended[static_cast<std::size_t>(i % m_nWindow)] != i) {
        // The owner takes only task i itself; running a later one could keep it busy after i has
        // ended.
        if (m_nNext == i && HasReady()) {
            RunTaken(m_nNext++, lock); // no pool thread has begun it: the owner runs it
            continue;
        }
        m_nWanted = i;
        m_wake.wait(lock);
        m_nWanted = -2;
    }
    // Advanced before the rethrow, so the next call goes on to the following task. The error may
    // belong to another task than i, as the group keeps just the first one recorded.
    ++m_nCollected;
    if (std::exception_ptr error = std::exchange(m_error, nullptr)) {
        lock.unlock();
        std::rethrow_exception(error);
    }
    return i;
}

int CPoolShare::Threads() const {
    return m_pPool ? std::max(1, std::min(m_nThreads, m_pPool->Threads())) : 1;
}

void CPoolShare::Run(std::int64_t count, const CWorkerPool::Task& task) const {
    if (CWorkerPool* pool = Pool())
        pool->Run(count, task, Threads());
    else
        for (std::int64_t i = 0; i < count; ++i)
            task(i);
}

void CPoolShare::RunRanges(std::int64_t count, std::int64_t grain,
                           const std::function<void(std::int64_t, std::int64_t)>& body) const {
    constexpr int kPiecesPerThread = 4;
    // Rounding count / grain down keeps pieces at least grain long: with several threads, 1000 at
    // grain 300 gives 3 pieces, [0, 333), [333, 666) and [666, 1000), each end being the next
    // start.
    const std::int64_t pieces =
        Pool() ? std::min<std::int64_t>(count / grain, kPiecesPerThread * Threads()) : 1;
    if (pieces <= 1) {
        body(0, count);
        return;
    }
    Run(pieces, [&](std::int64_t i) { body(count * i / pieces, count * (i + 1) / pieces); });
}

int CWorkerPool::DefaultThreads() {
    constexpr int kMost = 8;
    return std::min(Cores(), kMost);
}

int CWorkerPool::Cores() {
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
    // Climbs from the process's own group to the root: "/a/b", "/a", then the empty string, whose
    // pass is the last.
    for (bool more = !group.empty(); more;) {
        std::ifstream max("/sys/fs/cgroup" + group + "/cpu.max");
        std::string quota;
        long long period = 0;
        if (max >> quota >> period && quota != "max" && period > 0) {
            const long long q = std::atoll(quota.c_str());
            // Rounded up and at least 1: a quota of 150000 in a period of 100000 allows 2 threads.
            if (q > 0)
                n = std::min<long long>(n, std::max<long long>(1, (q + period - 1) / period));
        }
        more = group.size() > 1;
        group = group.substr(0, std::max<std::size_t>(group.rfind('/'), 1));
        if (group == "/")
            group.clear(); // the root's cpu.max is /sys/fs/cgroup/cpu.max (absent: no limit)
    }
    return std::max(n, 1);
}
