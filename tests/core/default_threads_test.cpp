// The default thread count follows the cores this process may run on.
#include <gtest/gtest.h>
#include <sched.h>

#include "WorkerPool.h"

namespace {

TEST(DefaultThreads, FollowsTheAffinityMask) {
    cpu_set_t saved;
    ASSERT_EQ(::sched_getaffinity(0, sizeof saved, &saved), 0);
    // With every core allowed: at most those cores and 8 (a cgroup's CPU limit may lower it).
    const int all = CWorkerPool::DefaultThreads();
    EXPECT_GE(all, 1);
    EXPECT_LE(all, std::min(CPU_COUNT(&saved), 8));
    // One core allowed (taskset -c N): one thread; two: two.
    int first = -1, second = -1;
    for (int c = 0; c < CPU_SETSIZE && second < 0; ++c)
        if (CPU_ISSET(c, &saved))
            (first < 0 ? first : second) = c;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(CWorkerPool::DefaultThreads(), 1);
    if (second >= 0) {
        CPU_SET(second, &one);
        ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
        EXPECT_EQ(CWorkerPool::DefaultThreads(), std::min(all, 2));
    }
    ASSERT_EQ(::sched_setaffinity(0, sizeof saved, &saved), 0);
}

} // namespace
