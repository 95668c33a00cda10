// The worker pool: every task of a Run runs exactly once, on any thread count, Run after Run.
#include <atomic>
#include <chrono>
#include <cerrno>
#include <gtest/gtest.h>
#include <set>
#include <stdexcept>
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

// Several owners at once on one pool, each group capped or not: every task once, never more
// of a group's tasks at once than its `most`, and a group on a pool without threads too.
TEST(WorkerPool, GroupsOfSeveralOwnersRunAtOnce) {
    for (int threads : {1, 3, 8}) {
        SCOPED_TRACE(threads);
        CWorkerPool pool(threads);
        std::vector<std::jthread> owners;
        std::atomic<int> wrong{0};
        for (int most : {0, 1, 2, 3}) {
            owners.emplace_back([&, most] {
                for (int round = 0; round < 30; ++round) {
                    std::vector<std::atomic<int>> runs(200);
                    std::atomic<int> now{0};
                    pool.Run(200, [&](std::int64_t i) {
                        if (++now > most && most > 0)
                            ++wrong;
                        ++runs[static_cast<size_t>(i)];
                        --now;
                    }, most);
                    for (auto& r : runs)
                        if (r.load() != 1)
                            ++wrong;
                }
            });
        }
        owners.clear(); // joined
        EXPECT_EQ(wrong.load(), 0);
    }
}

// Tasks collected in order as they end, at most a window ahead: each result is complete when
// collected; a task that throws has its exception thrown to the owner once, and the group's
// end drops the tasks not begun and waits for those running.
TEST(WorkerPool, CollectTakesTasksInOrderAndGroupsEndSafely) {
    for (int threads : {1, 2, 8}) {
        SCOPED_TRACE(threads);
        CWorkerPool pool(threads);
        constexpr int kWindow = 4;
        std::vector<std::int64_t> slot(kWindow, -1);
        const CWorkerPool::Task task = [&](std::int64_t i) {
            std::this_thread::sleep_for(std::chrono::microseconds((i * 7919) % 50));
            slot[static_cast<size_t>(i % kWindow)] = i;
        };
        CWorkerPool::CTaskGroup group(&pool, task, 0, kWindow);
        group.Add(kWindow);
        for (std::int64_t i = 0; i < 100; ++i) {
            ASSERT_EQ(group.Collect(), i);
            ASSERT_EQ(slot[static_cast<size_t>(i % kWindow)], i);
            group.Add();
        }
        group.Wait();

        const CWorkerPool::Task failing = [](std::int64_t i) {
            if (i == 5)
                throw std::runtime_error("task 5");
        };
        CWorkerPool::CTaskGroup bad(&pool, failing);
        bad.Add(20);
        EXPECT_THROW(bad.Wait(), std::runtime_error);
        bad.Add(3);
        EXPECT_NO_THROW(bad.Wait()) << "thrown once";

        std::atomic<int> ran{0};
        {
            const CWorkerPool::Task slow = [&](std::int64_t) {
                ++ran;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            };
            CWorkerPool::CTaskGroup dropped(&pool, slow);
            dropped.Add(1000);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const int after = ran.load(); // every task begun has ended with the group
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(ran.load(), after);
        EXPECT_LT(after, 1000);
    }
}
