// The worker pool: every task of a Run runs exactly once, on any thread count, Run after Run.
#include <atomic>
#include <cerrno>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <vector>

#include "WorkerPool.h"

TEST(WorkerPool, EveryTaskRunsOnceOverManyRuns) {
    for (int threads : {1, 2, 8}) {
        SCOPED_TRACE(threads);
        CWorkerPool pool(threads);
        EXPECT_EQ(pool.Threads(), threads);
        for (std::int64_t count : {0, 1, 3, 1000}) {
            for (int round = 0; round < 50; ++round) {
                std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
                pool.Run(count, [&](std::int64_t i) { ++runs[static_cast<size_t>(i)]; });
                for (std::int64_t i = 0; i < count; ++i)
                    ASSERT_EQ(runs[static_cast<size_t>(i)].load(), 1) << "task " << i;
            }
        }
    }
}

TEST(WorkerPool, TasksSpreadOverTheThreads) {
    CWorkerPool pool(4);
    std::mutex lock;
    std::set<std::thread::id> seen;
    std::atomic<int> waiting{0};
    // Four tasks that wait for each other can only finish on four threads at once.
    pool.Run(4, [&](std::int64_t) {
        {
            std::lock_guard g(lock);
            seen.insert(std::this_thread::get_id());
        }
        ++waiting;
        while (waiting.load() < 4)
            std::this_thread::yield();
    });
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_GE(CWorkerPool::DefaultThreads(), 1);
}

// A thread that cannot be started (the k-th of the pool's own): the pool keeps those it has,
// tells their number and why, runs every task on them, and ends without waiting for the
// threads it never had.
TEST(WorkerPool, AThreadThatCannotStartLeavesThePoolWithTheThreadsItHas) {
    for (int fail : {1, 2, 5, 7}) {
        SCOPED_TRACE(fail);
        CWorkerPool pool(8, fail);
        EXPECT_EQ(pool.Threads(), fail) << "the caller's thread and the threads before the k-th";
        EXPECT_EQ(pool.AskedThreads(), 8);
        EXPECT_EQ(pool.StartError(), EAGAIN);
        for (int round = 0; round < 20; ++round) {
            std::vector<std::atomic<int>> runs(1000);
            pool.Run(1000, [&](std::int64_t i) { ++runs[static_cast<size_t>(i)]; });
            for (size_t i = 0; i < runs.size(); ++i)
                ASSERT_EQ(runs[i].load(), 1) << "task " << i;
        }
    }
    CWorkerPool whole(4, 4); // a pool of 4 has 3 threads of its own: none fails
    EXPECT_EQ(whole.Threads(), 4);
    EXPECT_EQ(whole.StartError(), 0);
}
