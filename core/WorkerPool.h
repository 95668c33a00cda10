// The worker pool of a run: threads that take the tasks of several groups at once, each group
// with its owner (who helps with its tasks and waits for them), and the share a user borrows.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CWorkerPool {
public:
    using Task = std::function<void(std::int64_t)>;

    // threads counts the caller's thread: 1 gives a pool that runs every task on the caller.
    // A thread that cannot be started ends the starting: the pool works with those it has.
    // failThread (for tests) makes the start of the pool's own failThread-th thread fail
    // (1-based; 0: none), as the system would without room for it.
    explicit CWorkerPool(int threads, int failThread = 0);
    ~CWorkerPool(); // after every group on it has ended
    CWorkerPool(const CWorkerPool&) = delete;
    CWorkerPool& operator=(const CWorkerPool&) = delete;

    // The threads the pool has (the caller's included), and those it was asked for.
    int Threads() const { return m_nThreads; }
    int AskedThreads() const { return m_nAsked; }
    // Why a thread could not be started (an errno value), 0 when every one was.
    int StartError() const { return m_nStartError; }

    // Tasks task(0), task(1) ... of one owner, added as they are ready; the pool's threads take
    // them in that order, beside the tasks of other groups. At most `most` threads at once run
    // them, the owner's included (0: any number). Wait runs on the owner the tasks no pool
    // thread has begun, Collect the one it waits for, so a group ends on a pool without threads
    // too. A task never waits for another task, only for a group it owns. task must outlive
    // the group.
    class CTaskGroup {
    public:
        // window: how many added tasks may be waiting to be collected (0: Collect is not used);
        // their marks are the group's one allocation (std::bad_alloc).
        CTaskGroup(CWorkerPool* pool, const Task& task, int most = 0, int window = 0);
        ~CTaskGroup(); // drops the tasks not begun and waits for those running
        CTaskGroup(const CTaskGroup&) = delete;
        CTaskGroup& operator=(const CTaskGroup&) = delete;

        // Makes the next count tasks ready.
        void Add(std::int64_t count = 1);
        // Returns when every added task has ended; the first exception a task threw is thrown
        // here.
        void Wait();
        // For tasks whose results are taken in order: waits for the first added task not
        // collected yet and returns its number (at most window tasks added ahead of it).
        std::int64_t Collect();

    private:
        friend class CWorkerPool;
        bool HasReady() const; // a task to hand out within `most` (under the pool's lock)
        // Runs task i, taken under lock, and marks it ended; lock is held again after.
        void RunTaken(std::int64_t i, std::unique_lock<std::mutex>& lock);
        void WaitUntil(std::unique_lock<std::mutex>& lock, std::int64_t wanted);

        CWorkerPool* m_pPool;
        const Task& m_task;
        int m_nMost;
        int m_nWindow;
        std::unique_ptr<std::int64_t[]> m_ended; // at k % window: the last task k that ended
        std::int64_t m_nAdded = 0, m_nNext = 0, m_nCollected = 0;
        int m_nRunning = 0;
        std::int64_t m_nWanted = -2; // the task the owner waits for; -1: all; -2: none
        std::condition_variable m_wake; // the owner's
        std::exception_ptr m_error;
        CTaskGroup* m_pPrev = nullptr; // the pool's groups, in order of making
        CTaskGroup* m_pNext = nullptr;
    };

    // Calls task(i) for every i from 0 to count - 1, each once, spread over at most `most`
    // threads (0: all of the pool's) in no given order, the caller's among them; returns when
    // all have returned. Several threads may run groups on one pool at once.
    void Run(std::int64_t count, const Task& task, int most = 0);

    // The cores this process may use: its CPU affinity, within its cgroup's CPU limit (at
    // least 1).
    static int Cores();
    // The number of threads a run uses by default: the cores, at most 8: beyond that a run's
    // tables wait for the disk and the threads only get in each other's way (measured on a
    // 15-core machine: 8 threads format a spectrum table in a quarter of the time 15 take).
    static int DefaultThreads();

private:
    void Work();
    CTaskGroup* FindReady() const; // under m_lock

    int m_nThreads = 1;
    int m_nAsked;
    int m_nStartError = 0;
    std::vector<std::thread> m_threads;
    std::mutex m_lock;
    std::condition_variable m_wake; // a task is ready, or the pool ends
    int m_nIdle = 0;                // pool threads waiting on m_wake
    bool m_bQuit = false;
    CTaskGroup* m_pFirst = nullptr; // the groups that exist, oldest first
    CTaskGroup* m_pLast = nullptr;
};

// A pool as one user borrows it: at most `threads` threads at once on that user's tasks, the
// user's own included. Without a pool, or with one thread, every task runs on the user's.
class CPoolShare {
public:
    CPoolShare() = default;
    CPoolShare(CWorkerPool* pool, int threads) : m_pPool(pool), m_nThreads(threads) {}
    // The whole of pool.
    CPoolShare(CWorkerPool& pool) : m_pPool(&pool), m_nThreads(pool.Threads()) {} // NOLINT

    // The threads the user can have at once (at least 1).
    int Threads() const;
    // The pool, when it gives the user more than its own thread.
    CWorkerPool* Pool() const { return Threads() > 1 ? m_pPool : nullptr; }
    // The user's share of CWorkerPool::Run.
    void Run(std::int64_t count, const CWorkerPool::Task& task) const;
    // Calls body(begin, end) on pieces of [0, count), each at least grain long and about four
    // a thread, for balance; as one piece on the user's thread when the share has one thread
    // or the count is short.
    void RunRanges(std::int64_t count, std::int64_t grain,
                   const std::function<void(std::int64_t, std::int64_t)>& body) const;

private:
    CWorkerPool* m_pPool = nullptr;
    int m_nThreads = 1;
};
