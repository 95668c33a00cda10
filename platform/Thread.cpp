// Worker threads: suspended start, below-normal priority, waits that keep the UI thread serving.
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

#include "WinApp.h"

#include <algorithm>
#include <cerrno>

namespace {
// The calling thread's nice value (0 when it cannot be read).
int CallerNice() {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    return errno ? 0 : nice;
}
} // namespace

class AfxThreadState {
public:
    std::mutex lock;
    std::condition_variable changed;
    std::thread thread;
    int suspendCount = 0;
    bool started = false;
    bool done = false;
    bool stopRequested = false;
    DWORD exitCode = STILL_ACTIVE;
    int priority = THREAD_PRIORITY_NORMAL;
    int baseNice = CallerNice(); // the creating thread's nice: priorities are steps from it
    pid_t tid = 0;
    CWinThread* owner = nullptr;
    AFX_THREADPROC proc = nullptr;
    LPVOID param = nullptr;
};

namespace {
std::mutex g_handlesLock;         // constant-initialised, nothing to destroy
std::atomic<int> g_failStarts{0}; // AfxFailThreadStarts
// The thread table is never destroyed: a self-deleting thread may still take its entry out
// while the main thread runs the static destructors at exit.
std::map<HANDLE, std::shared_ptr<AfxThreadState>>& Handles() {
    static auto* handles = new std::map<HANDLE, std::shared_ptr<AfxThreadState>>;
    return *handles;
}
thread_local AfxThreadState* t_self = nullptr;

std::shared_ptr<AfxThreadState> StateOf(HANDLE h) {
    std::lock_guard g(g_handlesLock);
    auto it = Handles().find(h);
    return it == Handles().end() ? nullptr : it->second;
}

// Windows priorities as nice values; each Linux thread has its own. Below normal is one step
// down (nice 1), as for the shell's below-normal openers: such a thread still gives way to
// normal ones when they compete, and a run on it, with the pools it starts, keeps nearly a
// normal share of the cores (at nice 5 the dialog's run took 1.4 to 1.5 times as long).
// The steps are taken from the creating thread's nice, as Windows takes a thread's priority
// from its process's class: a program started with nice 10 gets its workers at 11, not 1.
int NiceOf(int priority) {
    if (priority <= THREAD_PRIORITY_LOWEST)
        return 10;
    if (priority == THREAD_PRIORITY_BELOW_NORMAL)
        return 1;
    return 0;
}

void ApplyPriority(AfxThreadState* s) {
    if (s->tid)
        setpriority(PRIO_PROCESS, static_cast<id_t>(s->tid),
                    std::min(s->baseNice + NiceOf(s->priority), 19));
}

void Run(std::shared_ptr<AfxThreadState> s) {
    t_self = s.get();
    {
        std::unique_lock g(s->lock);
        s->tid = static_cast<pid_t>(syscall(SYS_gettid));
        ApplyPriority(s.get());
        s->changed.wait(g, [&] { return s->suspendCount == 0; });
        s->started = true;
    }
    CWinThread* owner = s->owner;
    UINT code = 0;
    bool cancelled = false;
    {
        // Ended before it ever ran: the work is not started at all.
        std::lock_guard g(s->lock);
        cancelled = s->stopRequested;
        if (cancelled)
            code = s->exitCode;
    }
    if (cancelled) {
    } else if (s->proc)
        code = s->proc(s->param);
    else if (owner && owner->InitInstance())
        code = static_cast<UINT>(owner->ExitInstance());
    bool autoDelete = false;
    {
        std::lock_guard g(s->lock);
        s->exitCode = code;
        s->done = true;
        autoDelete = owner && owner->m_bAutoDelete;
        if (autoDelete)
            s->thread.detach(); // nobody joins a thread whose object deletes itself
    }
    s->changed.notify_all();
    if (autoDelete)
        delete owner;
}
} // namespace

BOOL AfxIsUiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

BOOL AfxIsStopRequested() {
    if (!t_self)
        return FALSE;
    std::lock_guard g(t_self->lock);
    return t_self->stopRequested;
}

CWinThread::CWinThread() = default;

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam) {
    auto s = std::make_shared<AfxThreadState>();
    s->proc = pfnThreadProc;
    s->param = pParam;
    s->owner = this;
    m_pState = s.get();
    m_hThread = s.get();
    std::lock_guard g(g_handlesLock);
    Handles()[m_hThread] = s;
}

CWinThread::~CWinThread() {
    if (!m_pState)
        return;
    auto s = StateOf(m_hThread);
    if (!s)
        return;
    {
        std::lock_guard g(s->lock);
        s->owner = nullptr;
    }
    // A thread that still runs is joined, never killed; a suspended one is let go first.
    if (s->thread.joinable() && s->thread.get_id() != std::this_thread::get_id()) {
        {
            std::lock_guard g(s->lock);
            s->suspendCount = 0;
            s->stopRequested = true;
        }
        s->changed.notify_all();
        WaitForSingleObject(m_hThread, INFINITE);
        s->thread.join();
    }
    std::lock_guard g(g_handlesLock);
    Handles().erase(m_hThread);
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT, LPSECURITY_ATTRIBUTES) {
    if (!m_pState) {
        auto s = std::make_shared<AfxThreadState>();
        s->owner = this;
        m_pState = s.get();
        m_hThread = s.get();
        std::lock_guard g(g_handlesLock);
        Handles()[m_hThread] = s;
    }
    auto s = StateOf(m_hThread);
    std::lock_guard g(s->lock);
    s->suspendCount = (dwCreateFlags & CREATE_SUSPENDED) ? 1 : 0;
    for (int n = g_failStarts.load(); n > 0;)
        if (g_failStarts.compare_exchange_weak(n, n - 1))
            return FALSE;
    try {
        s->thread = std::thread(Run, s);
    } catch (const std::system_error&) {
        return FALSE;
    }
    return TRUE;
}

DWORD CWinThread::ResumeThread() {
    return ::ResumeThread(m_hThread);
}
BOOL CWinThread::SetThreadPriority(int nPriority) {
    return ::SetThreadPriority(m_hThread, nPriority);
}
int CWinThread::GetThreadPriority() const {
    auto s = StateOf(m_hThread);
    return s ? s->priority : THREAD_PRIORITY_NORMAL;
}
BOOL CWinThread::InitInstance() {
    return FALSE;
}
int CWinThread::ExitInstance() {
    return 0;
}
BOOL CWinThread::ProcessMessageFilter(int, LPMSG) {
    return FALSE;
}
BOOL CWinThread::PreTranslateMessage(MSG*) {
    return FALSE;
}

void AfxFailThreadStarts(int nCount) {
    g_failStarts = nCount > 0 ? nCount : 0;
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority,
                           UINT nStackSize, DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES attrs) {
    CWinThread* t = nullptr;
    try {
        t = new CWinThread(pfnThreadProc, pParam);
    } catch (const std::bad_alloc&) {
        return nullptr; // no memory for the thread's object: no thread, as the system's failure
    }
    if (!t->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, attrs)) {
        delete t;
        return nullptr;
    }
    t->SetThreadPriority(nPriority);
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        t->ResumeThread();
    return t;
}

DWORD ResumeThread(HANDLE hThread) {
    auto s = StateOf(hThread);
    if (!s)
        return 0xFFFFFFFF;
    DWORD previous;
    {
        std::lock_guard g(s->lock);
        previous = static_cast<DWORD>(s->suspendCount);
        if (s->suspendCount > 0)
            --s->suspendCount;
    }
    s->changed.notify_all();
    return previous;
}

BOOL SetThreadPriority(HANDLE hThread, int nPriority) {
    auto s = StateOf(hThread);
    if (!s)
        return FALSE;
    std::lock_guard g(s->lock);
    s->priority = nPriority;
    ApplyPriority(s.get());
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    auto s = StateOf(hHandle);
    if (!s)
        return WAIT_FAILED;
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(dwMilliseconds);
    const bool ui = AfxIsUiThread();
    std::unique_lock g(s->lock);
    for (;;) {
        if (s->done)
            return WAIT_OBJECT_0;
        if (dwMilliseconds != INFINITE && clock::now() >= deadline)
            return WAIT_TIMEOUT;
        if (!ui) {
            if (dwMilliseconds == INFINITE)
                s->changed.wait(g);
            else
                s->changed.wait_until(g, deadline);
            continue;
        }
        // The UI thread keeps serving the messages that the worker sends meanwhile.
        g.unlock();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        g.lock();
        s->changed.wait_for(g, std::chrono::microseconds(200));
    }
}

BOOL TerminateThread(HANDLE hThread, DWORD dwExitCode) {
    auto s = StateOf(hThread);
    if (!s)
        return FALSE;
    std::lock_guard g(s->lock);
    if (s->done)
        return TRUE;
    // No thread is killed: the request is raised and the owner joins the thread.
    s->stopRequested = true;
    if (!s->started)
        s->exitCode = dwExitCode;
    s->suspendCount = 0;
    s->changed.notify_all();
    return TRUE;
}

BOOL GetExitCodeThread(HANDLE hThread, DWORD* lpExitCode) {
    auto s = StateOf(hThread);
    if (!s || !lpExitCode)
        return FALSE;
    std::lock_guard g(s->lock);
    *lpExitCode = s->done ? s->exitCode : STILL_ACTIVE;
    return TRUE;
}

BOOL CloseHandle(HANDLE) {
    return TRUE;
}
