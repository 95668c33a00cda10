// The worker-thread base: one worker at a time, started suspended at below-normal priority.
#include "ThreadBase.h"

CThreadBase::~CThreadBase() {
    ThreadTerminate();
    m_thread.Free();
}

void CThreadBase::ThreadTerminate() {
    if (CWinThread* t = m_thread.m_pBuff) {
        ::TerminateThread(t->m_hThread, 0xFFFFFFFF);
        m_thread.Free();
    }
}

CWinThread* CThreadBase::ThreadStart() {
    ThreadTerminate();
    CWinThread* t = AfxBeginThread(ThreadEntry, this, THREAD_PRIORITY_BELOW_NORMAL, 0,
                                   CREATE_SUSPENDED, nullptr);
    m_thread.Attach(t);
    if (t) {
        // The thread object outlives the thread and stays owned by m_thread.
        t->m_bAutoDelete = FALSE;
        ::ResumeThread(t->m_hThread);
    }
    return t;
}

int CThreadBase::ThreadWait(DWORD dwMilliseconds) {
    CWinThread* t = m_thread.m_pBuff;
    if (t && ::WaitForSingleObject(t->m_hThread, dwMilliseconds) == WAIT_TIMEOUT)
        return 0;
    m_thread.Free();
    return 1;
}

CWinThread* CThreadBase::GetThread() {
    return m_thread.m_pBuff;
}

UINT CThreadBase::ThreadEntry(LPVOID pParam) {
    static_cast<CThreadBase*>(pParam)->ThreadFunc();
    return 0;
}
