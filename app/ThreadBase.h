// The worker-thread base: one worker at a time, started suspended at below-normal priority.
#pragma once

#include "MemBuffClassBase.h"
#include "WinApp.h"

class CThreadBase {
public:
    CThreadBase() = default;
    CThreadBase(const CThreadBase&) = delete;
    CThreadBase& operator=(const CThreadBase&) = delete;
    // Ends a worker that still runs (a stop request and a join on this platform).
    virtual ~CThreadBase();

    // Asks the held worker, if any, to stop (its stop request; no thread is killed) and waits
    // until it has ended, then releases it.
    virtual void ThreadTerminate();
    // Starts a new worker running ThreadFunc; the thread object, or null on failure.
    virtual CWinThread* ThreadStart();
    // 0 when the worker still runs after dwMilliseconds; otherwise releases it and returns 1.
    virtual int ThreadWait(DWORD dwMilliseconds);
    virtual CWinThread* GetThread();
    // The work of the thread.
    virtual void ThreadFunc() = 0;

    // The worker's entry: pParam is the CThreadBase whose ThreadFunc runs.
    static UINT ThreadEntry(LPVOID pParam);

protected:
    CMemBuffClassBase<CWinThread> m_thread;
};
