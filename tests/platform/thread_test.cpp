// Worker threads: suspended start, below-normal priority, waits, stop requests instead of kills.
#include <atomic>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "TestUtil.h"

namespace {
std::atomic<int> g_runs{0};
// -100 lies outside the nice range of -20 to 19, so a value the worker never stored cannot pass
// the priority check.
std::atomic<int> g_nice{-100};
std::atomic<bool> g_release{false};

// Reads the nice value of its own thread by thread id. It is stored before g_runs goes up, so a
// test that sees the run counted also sees the value.
UINT CountRun(LPVOID) {
    g_nice = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
    ++g_runs;
    return 5;
}
// Counts itself only after the loop, so g_runs shows that the function came to its own end and was
// not cut off.
UINT RunUntilStopped(LPVOID) {
    while (!AfxIsStopRequested() && !g_release)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ++g_runs;
    return 9;
}
} // namespace

TEST(Thread, SuspendedThreadRunsOnlyAfterResumeAtBelowNormalPriority) {
    g_runs = 0;
    const int base = getpriority(PRIO_PROCESS, 0);
    CWinThread* t =
        AfxBeginThread(CountRun, nullptr, THREAD_PRIORITY_BELOW_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(t, nullptr);
    // Must be set before the thread runs: an auto-deleting thread could free the object, and the
    // wait and the delete below would then use a dead pointer. Starting suspended leaves time for
    // this.
    t->m_bAutoDelete = FALSE;
    // Gives a thread that wrongly started at once time to show itself in g_runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(g_runs, 0);
    EXPECT_EQ(WaitForSingleObject(t->m_hThread, 10), WAIT_TIMEOUT);
    t->ResumeThread();
    EXPECT_EQ(WaitForSingleObject(t->m_hThread, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(g_runs, 1);
    EXPECT_GT(g_nice.load(), base); // a higher nice value: served after the UI thread
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t->m_hThread, &code));
    EXPECT_EQ(code, 5u);
    delete t;
}

TEST(Thread, TerminateIsAStopRequestAndTheOwnerJoins) {
    g_runs = 0;
    g_release = false;
    CWinThread* t =
        AfxBeginThread(RunUntilStopped, nullptr, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    t->m_bAutoDelete = FALSE;
    ::ResumeThread(t->m_hThread);
    EXPECT_EQ(WaitForSingleObject(t->m_hThread, 20), WAIT_TIMEOUT);
    // g_release stays false here, so only the stop request can end the worker's loop; the wait
    // then sees it finish.
    EXPECT_TRUE(TerminateThread(t->m_hThread, 0xFFFFFFFF));
    EXPECT_EQ(WaitForSingleObject(t->m_hThread, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(g_runs, 1); // it ran to its own end
    delete t;
}

TEST(Thread, AutoDeleteThreadDeletesItself) {
    g_runs = 0;
    CWinThread* t = AfxBeginThread(CountRun, nullptr);
    ASSERT_NE(t, nullptr);
    // Watches g_runs and not the thread object, which may already have deleted itself.
    EXPECT_TRUE(PumpUntil([] { return g_runs.load() == 1; }));
}

TEST(Thread, DeletingAnUnstartedThreadNeverRunsIt) {
    g_runs = 0;
    CWinThread* t = AfxBeginThread(CountRun, nullptr, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    t->m_bAutoDelete = FALSE;
    delete t;
    EXPECT_EQ(g_runs, 0);
}

TEST(Thread, UiWaitKeepsServingMessagesSentByTheWorker) {
    // The worker sets a status text (a blocking send) while the UI thread waits for it.
    CDialog dlg(102);
    ASSERT_TRUE(dlg.Create(102));
    // Static so that the lambda can use it without a capture; a capturing lambda would not convert
    // to the plain function pointer.
    static HWND status;
    status = dlg.GetDlgItem(1014)->m_hWnd;
    CWinThread* t = AfxBeginThread(
        [](LPVOID) -> UINT {
            for (int i = 0; i < 50; ++i)
                ::SetWindowText(status, "計算中");
            ::SetWindowText(status, "正常終了");
            return 0;
        },
        nullptr, THREAD_PRIORITY_BELOW_NORMAL, 0, CREATE_SUSPENDED);
    t->m_bAutoDelete = FALSE;
    t->ResumeThread();
    // If this wait did not serve the worker's sends, each thread would wait for the other until
    // the 10000 ms limit, and the check would fail.
    EXPECT_EQ(WaitForSingleObject(t->m_hThread, 10000), WAIT_OBJECT_0);
    delete t;
    CString text;
    dlg.GetDlgItemText(1014, text);
    EXPECT_EQ(text, "正常終了");
}

// A thread that the system cannot start: AfxBeginThread gives null and runs nothing; the
// next start works again.
TEST(Thread, AStartThatFailsGivesNoThreadAndRunsNothing) {
    g_runs = 0;
    // The argument covers one start: the first AfxBeginThread below fails and the second succeeds.
    AfxFailThreadStarts(1);
    EXPECT_EQ(AfxBeginThread(CountRun, nullptr), nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(g_runs, 0);
    CWinThread* t = AfxBeginThread(CountRun, nullptr, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(t, nullptr);
    t->m_bAutoDelete = FALSE;
    t->ResumeThread();
    EXPECT_EQ(WaitForSingleObject(t->m_hThread, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(g_runs, 1);
    delete t;
}
