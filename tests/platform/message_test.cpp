// SendMessage across threads, PostMessage order, and the checkbox and progress fast paths.
#include <QProgressBar>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>

#include "TestUtil.h"

namespace {
class CPostDlg : public CDialog {
public:
    CPostDlg() : CDialog(102) {}
    std::vector<WPARAM> posts;
    std::thread::id handledOn;
    LRESULT OnPost(WPARAM w, LPARAM) {
        posts.push_back(w);
        handledOn = std::this_thread::get_id();
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPostDlg, CDialog)
ON_MESSAGE(WM_USER + 5, OnPost)
END_MESSAGE_MAP()

// Runs f on a worker while the UI thread keeps serving; returns when it is done.
void OnWorker(const std::function<void()>& f) {
    std::atomic<bool> done{false};
    std::thread t([&] {
        f();
        done = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }, 20000));
    t.join();
}
} // namespace

TEST(Message, PostQueuesInOrderAndSendFromAWorkerRunsOnTheWindowsThread) {
    CPostDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    dlg.PostMessage(WM_USER + 5, 1);
    dlg.PostMessage(WM_USER + 5, 2);
    EXPECT_TRUE(dlg.posts.empty());
    Pump();
    EXPECT_EQ(dlg.posts, (std::vector<WPARAM>{1, 2}));
    HWND h = dlg.m_hWnd;
    OnWorker([h] { ::SendMessage(h, WM_USER + 5, 3, 0); });
    EXPECT_EQ(dlg.posts.back(), 3u);
    EXPECT_EQ(dlg.handledOn, std::this_thread::get_id());
}

TEST(Message, WorkerReadsCheckboxStateAsTheUserLeftIt) {
    CPostDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    HWND box = dlg.GetDlgItem(1002)->m_hWnd;
    LRESULT before = -1, after = -1;
    OnWorker([&] { before = ::SendMessage(box, BM_GETCHECK, 0, 0); });
    ClickThroughWindow(WidgetOf(box));
    OnWorker([&] { after = ::SendMessage(box, BM_GETCHECK, 0, 0); });
    EXPECT_EQ(before, BST_UNCHECKED);
    EXPECT_EQ(after, BST_CHECKED);
    dlg.CheckDlgButton(1002, BST_UNCHECKED);
    OnWorker([&] { after = ::SendMessage(box, BM_GETCHECK, 0, 0); });
    EXPECT_EQ(after, BST_UNCHECKED);
}

TEST(Message, WorkerProgressUpdatesAreCoalescedToTheLastPosition) {
    CPostDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    HWND bar = dlg.GetDlgItem(1044)->m_hWnd;
    LRESULT read = -1;
    OnWorker([&] {
        for (int i = 0; i <= 100000; ++i)
            ::SendMessage(bar, PBM_SETPOS, static_cast<WPARAM>(i / 1000), 0);
        read = ::SendMessage(bar, PBM_GETPOS, 0, 0);
    });
    Pump();
    EXPECT_EQ(read, 100);
    EXPECT_EQ(static_cast<QProgressBar*>(WidgetOf(bar))->value(), 100);
    EXPECT_EQ(::SendMessage(bar, PBM_SETPOS, 250, 0), 100); // clamped to the range 0..100
    EXPECT_EQ(static_cast<QProgressBar*>(WidgetOf(bar))->value(), 100);
}

TEST(Message, SendToADeadWindowReturnsZero) {
    HWND dead;
    {
        CPostDlg dlg;
        ASSERT_TRUE(dlg.Create(102));
        dead = dlg.m_hWnd;
    }
    EXPECT_FALSE(IsWindow(dead));
    EXPECT_EQ(::SendMessage(dead, WM_GETTEXTLENGTH, 0, 0), 0);
    LRESULT r = -1;
    OnWorker([&] { r = ::SendMessage(dead, WM_GETTEXTLENGTH, 0, 0); });
    EXPECT_EQ(r, 0);
}

TEST(Message, WorkerAddressesControlsThroughTheDialog) {
    // As the run does: controls looked up by identifier on the worker, then messages sent.
    CPostDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    dlg.CheckDlgButton(1003, BST_CHECKED);
    LRESULT checked = -1;
    BOOL wasEnabled = TRUE;
    OnWorker([&] {
        checked = dlg.SendDlgItemMessage(1003, BM_GETCHECK);
        dlg.GetDlgItem(1014)->SetWindowText("FFT計算中");
        wasEnabled = dlg.GetDlgItem(1035)->IsWindowEnabled();
        dlg.GetDlgItem(1035)->EnableWindow(TRUE);
    });
    EXPECT_EQ(checked, BST_CHECKED);
    EXPECT_FALSE(wasEnabled);
    EXPECT_TRUE(WidgetOf(dlg.GetDlgItem(1035))->isEnabled());
    CString text;
    dlg.GetDlgItemText(1014, text);
    EXPECT_EQ(text, "FFT計算中");
}

namespace {
constexpr LRESULT kAnswered = 2; // what this CWnd answers, neither ticked nor unticked
// A checkbox whose CWnd answers BM_GETCHECK itself.
class CAnsweringCheck : public CButton {
public:
    LRESULT OnGetCheck(WPARAM, LPARAM) { return kAnswered; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CAnsweringCheck, CButton)
ON_MESSAGE(BM_GETCHECK, OnGetCheck)
END_MESSAGE_MAP()
} // namespace

TEST(Message, CheckReaderAnswersAsTheMessageDoesAtEachRead) {
    CPostDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    HWND box = dlg.GetDlgItem(1002)->m_hWnd;
    CCheckReader reader;
    reader.Bind(box);
    auto both = [&](LRESULT expected) {
        LRESULT onWorker = -1;
        OnWorker([&] { onWorker = reader.GetCheck(); });
        EXPECT_EQ(reader.GetCheck(), expected);
        EXPECT_EQ(onWorker, expected);
        EXPECT_EQ(::SendMessage(box, BM_GETCHECK, 0, 0), expected);
    };
    both(BST_UNCHECKED);
    ClickThroughWindow(WidgetOf(box));
    both(BST_CHECKED);
    dlg.CheckDlgButton(1002, BST_UNCHECKED);
    both(BST_UNCHECKED);

    // Handles that are not checkboxes, and no handle, answer as the message does.
    struct Case {
        HWND hWnd;
        LRESULT expected;
    };
    for (const Case& c : {Case{dlg.GetDlgItem(1014)->m_hWnd, 0}, Case{nullptr, 0}}) {
        CCheckReader other;
        other.Bind(c.hWnd);
        EXPECT_EQ(other.GetCheck(), c.expected);
        EXPECT_EQ(::SendMessage(c.hWnd, BM_GETCHECK, 0, 0), c.expected);
    }
}

TEST(Message, CheckReaderOfAControlWhoseWindowHandlesTheMessageSendsIt) {
    CPostDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    CCheckReader reader;
    reader.Bind(dlg.GetDlgItem(1002)->m_hWnd);
    dlg.CheckDlgButton(1002, BST_CHECKED);
    {
        CAnsweringCheck check;
        check.SubclassDlgItem(1002, &dlg);
        LRESULT onWorker = -1;
        OnWorker([&] { onWorker = reader.GetCheck(); });
        EXPECT_EQ(reader.GetCheck(), kAnswered);
        EXPECT_EQ(onWorker, kAnswered);
    }
    // Its CWnd gone, the control answers from its own state again.
    EXPECT_EQ(reader.GetCheck(), BST_CHECKED);
}

TEST(Message, CheckReaderOutlivingItsWindowAnswersZero) {
    CCheckReader reader;
    {
        CPostDlg dlg;
        ASSERT_TRUE(dlg.Create(102));
        dlg.CheckDlgButton(1002, BST_CHECKED);
        reader.Bind(dlg.GetDlgItem(1002)->m_hWnd);
        ASSERT_EQ(reader.GetCheck(), BST_CHECKED);
    }
    LRESULT onWorker = -1;
    OnWorker([&] { onWorker = reader.GetCheck(); });
    EXPECT_EQ(reader.GetCheck(), 0);
    EXPECT_EQ(onWorker, 0);
}

TEST(Message, ProgressSetOnTheWindowsThreadIsShownAtOnceAndAnswersTheOldPosition) {
    // As a run on the dialog's own thread sets it: once per row, the same position many times.
    CPostDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    HWND bar = dlg.GetDlgItem(1044)->m_hWnd;
    auto* widget = static_cast<QProgressBar*>(WidgetOf(bar));
    struct Step {
        int pos;
        LRESULT old;
        int shown;
    };
    const Step steps[] = {{0, 0, 0},     {0, 0, 0},       {7, 0, 7},    {7, 7, 7},
                          {250, 7, 100}, {100, 100, 100}, {-3, 100, 0}, {-3, 0, 0}};
    for (const Step& s : steps) {
        EXPECT_EQ(::SendMessage(bar, PBM_SETPOS, static_cast<WPARAM>(s.pos), 0), s.old) << s.pos;
        EXPECT_EQ(widget->value(), s.shown) << s.pos;
        EXPECT_EQ(::SendMessage(bar, PBM_GETPOS, 0, 0), s.shown) << s.pos;
    }
}

namespace {
// One worker thread for several steps (its per-thread knowledge of handles carries over): Run
// hands it f and serves the windows until f is done.
class CWorker {
public:
    CWorker() : m_thread([this] { Loop(); }) {}
    ~CWorker() {
        {
            std::lock_guard g(m_lock);
            m_quit = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }
    void Run(const std::function<void()>& f) {
        {
            std::lock_guard g(m_lock);
            m_task = &f;
            m_done = false;
        }
        m_cv.notify_all();
        EXPECT_TRUE(PumpUntil(
            [&] {
                std::lock_guard g(m_lock);
                return m_done;
            },
            20000));
    }

private:
    void Loop() {
        std::unique_lock g(m_lock);
        for (;;) {
            m_cv.wait(g, [this] { return m_quit || m_task; });
            if (m_quit)
                return;
            const std::function<void()>* f = m_task;
            m_task = nullptr;
            g.unlock();
            (*f)();
            g.lock();
            m_done = true;
        }
    }
    std::mutex m_lock;
    std::condition_variable m_cv;
    const std::function<void()>* m_task = nullptr;
    bool m_done = false;
    bool m_quit = false;
    std::thread m_thread;
};
} // namespace

TEST(Message, WorkerFastAnswersFollowTheWindowBehindAHandle) {
    // A worker keeps the state of each control it asked; once a window is destroyed its handle
    // answers as a dead one, and a new window at the same address answers for itself.
    struct Case {
        int id;
        UINT message;
        WPARAM wParam;
    };
    const Case cases[] = {{1002, BM_GETCHECK, 0}, {1044, PBM_GETPOS, 0}, {1044, PBM_SETPOS, 40}};
    for (const Case& c : cases) {
        CWorker worker;
        HWND old = nullptr;
        LRESULT live = -1, dead = -1;
        {
            CPostDlg dlg;
            ASSERT_TRUE(dlg.Create(102));
            dlg.CheckDlgButton(1002, BST_CHECKED);
            ::SendMessage(dlg.GetDlgItem(1044)->m_hWnd, PBM_SETPOS, 60, 0);
            old = dlg.GetDlgItem(c.id)->m_hWnd;
            worker.Run([&] { live = ::SendMessage(old, c.message, c.wParam, 0); });
        }
        worker.Run([&] { dead = ::SendMessage(old, c.message, c.wParam, 0); });
        EXPECT_EQ(live, c.message == BM_GETCHECK ? BST_CHECKED : 60) << c.message;
        EXPECT_EQ(dead, 0) << c.message;
        // Dialogs made until one of the controls comes back at the old address (heap reuse).
        std::vector<std::unique_ptr<CPostDlg>> made;
        for (int i = 0; i < 20; ++i) {
            made.push_back(std::make_unique<CPostDlg>());
            ASSERT_TRUE(made.back()->Create(102));
            if (made.back()->GetDlgItem(c.id)->m_hWnd == old)
                break;
        }
        if (made.back()->GetDlgItem(c.id)->m_hWnd != old)
            continue;
        LRESULT again = -1;
        worker.Run([&] { again = ::SendMessage(old, c.message, c.wParam, 0); });
        EXPECT_EQ(again, 0) << c.message; // the new control is unticked and at 0
    }
}
