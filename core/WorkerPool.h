// A small pool of worker threads for the run's data-parallel loops: Run hands out task
// numbers to the pool's threads and the caller's own, and returns when every task is done.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CWorkerPool {
public:
    // threads counts the caller's thread: 1 gives a pool that runs every task on the caller.
    // A thread that cannot be started ends the starting: the pool works with those it has.
    // failThread (for tests) makes the start of the pool's own failThread-th thread fail
    // (1-based; 0: none), as the system would without room for it.
    explicit CWorkerPool(int threads, int failThread = 0);
    ~CWorkerPool();
    CWorkerPool(const CWorkerPool&) = delete;
    CWorkerPool& operator=(const CWorkerPool&) = delete;

    // The threads the pool has (the caller's included), and those it was asked for.
    int Threads() const { return m_nThreads; }
    int AskedThreads() const { return m_nAsked; }
    // Why a thread could not be started (an errno value), 0 when every one was.
    int StartError() const { return m_nStartError; }
    // Calls task(i) for every i from 0 to count - 1, each once, spread over the threads (in no
    // given order); returns when all have returned. Not reentrant: one Run at a time.
    void Run(std::int64_t count, const std::function<void(std::int64_t)>& task);

    // The number of threads a run uses by default: the cores this process may use (its CPU
    // affinity, within its cgroup's CPU limit; at least 1), at most 8: beyond that a run's tables
    // wait for the disk and the threads only get in each other's way (measured on a 15-core
    // machine: 8 threads format a spectrum table in a quarter of the time 15 take).
    static int DefaultThreads();

private:
    void Drain();

    void Work();

    int m_nThreads = 1;
    int m_nAsked;
    int m_nStartError = 0;
    std::vector<std::thread> m_threads;
    std::mutex m_lock;
    std::condition_variable m_wake, m_done;
    std::uint64_t m_nGeneration = 0; // counts the Runs; a new value wakes the workers
    bool m_bQuit = false;
    const std::function<void(std::int64_t)>* m_pTask = nullptr;
    std::int64_t m_nCount = 0;
    std::int64_t m_nNext = 0; // the next task to hand out (under m_lock)
    int m_nBusy = 0;          // workers still inside the current Run
};
