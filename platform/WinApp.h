// CWinApp and CWinThread: application object, command routing, accelerators, worker threads.
#pragma once

#include <functional>

#include "Wnd.h"

// ---- Threads ------------------------------------------------------------------------------
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr DWORD CREATE_SUSPENDED = 0x4;
constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD STILL_ACTIVE = 259;

using AFX_THREADPROC = UINT (*)(LPVOID);
struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

class AfxThreadState; // the native thread behind a CWinThread (platform-internal)

class CWinThread : public CCmdTarget {
public:
    CWinThread();
    CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
    ~CWinThread() override;

    BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0,
                      LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
    DWORD ResumeThread();
    BOOL SetThreadPriority(int nPriority);
    int GetThreadPriority() const;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // Called for key messages before the window sees them; TRUE consumes the message.
    virtual BOOL ProcessMessageFilter(int code, LPMSG lpMsg);
    virtual BOOL PreTranslateMessage(MSG* pMsg);

    CWnd* m_pMainWnd = nullptr;
    BOOL m_bAutoDelete = TRUE;
    // The thread's handle for WaitForSingleObject, ResumeThread, TerminateThread,
    // GetExitCodeThread.
    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;

private:
    AfxThreadState* m_pState = nullptr;
    friend class AfxThreadState;
};

// Starts a worker thread; with CREATE_SUSPENDED it waits for ResumeThread. Below-normal
// priority lowers the thread's nice value (each Linux thread has its own).
CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam,
                           int nPriority = THREAD_PRIORITY_NORMAL, UINT nStackSize = 0,
                           DWORD dwCreateFlags = 0,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
// For tests: the next nCount thread starts fail, as they do when the system has no room for
// another thread (AfxBeginThread then returns null).
void AfxFailThreadStarts(int nCount);

// Waits for a thread handle. On the user-interface thread the wait keeps serving window
// messages, so a worker that sends messages while being waited for does not deadlock.
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
DWORD ResumeThread(HANDLE hThread);
BOOL SetThreadPriority(HANDLE hThread, int nPriority);
// A running thread is never killed here: this raises the thread's stop request (see
// AfxIsStopRequested) and returns; the owner joins it with WaitForSingleObject. A thread that
// has ended just records the exit code.
BOOL TerminateThread(HANDLE hThread, DWORD dwExitCode);
BOOL GetExitCodeThread(HANDLE hThread, DWORD* lpExitCode);
BOOL CloseHandle(HANDLE hObject);
// TRUE when TerminateThread was called for the calling thread.
BOOL AfxIsStopRequested();
// TRUE on the thread that owns the windows (the one that constructed QApplication).
BOOL AfxIsUiThread();

// ---- Accelerators -------------------------------------------------------------------------
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;
struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};
struct AfxAccelTable {
    UINT id;
    const ACCEL* entries;
    int count;
};
// The registered accelerator table of an identifier (Resources.h); null for an unknown one.
const AfxAccelTable* AfxFindAcceleratorTable(UINT nID);
HACCEL LoadAccelerators(HINSTANCE hInstance, LPCTSTR lpTableName);
HACCEL LoadAccelerators(HINSTANCE hInstance, UINT nID);
// A key-down message matching an entry sends WM_COMMAND (HIWORD 1) to hWnd; TRUE if it did.
int TranslateAccelerator(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg);
inline HACCEL LoadAcceleratorsA(HINSTANCE hInstance, LPCTSTR lpTableName) {
    return LoadAccelerators(hInstance, lpTableName);
}
inline int TranslateAcceleratorA(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg) {
    return TranslateAccelerator(hWnd, hAccTable, lpMsg);
}
constexpr int MSGF_DIALOGBOX = 0;
constexpr int MSGF_MENU = 2;

// Turns a numeric resource identifier into a resource name, as the Win32 macro does.
inline LPCTSTR MAKEINTRESOURCE(UINT id) {
    return reinterpret_cast<LPCTSTR>(static_cast<std::uintptr_t>(id));
}
inline bool IS_INTRESOURCE(LPCTSTR name) {
    return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0;
}

// ---- The application ----------------------------------------------------------------------
class CProfileStore;

class CWinApp : public CWinThread {
public:
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    virtual int Run();
    BOOL OnCmdMsg(UINT nID, int nCode, LRESULT* pResult = nullptr) override;

    // The profile functions, on the store named by SetRegistryKey.
    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    void SetRegistryKey(UINT nIDRegistryKey);
    UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
    BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);

    HICON LoadIcon(UINT nIDResource) const;
    HICON LoadIcon(LPCTSTR lpszResourceName) const;

    // The executable's base name, without folder and extension.
    LPCTSTR m_pszAppName = nullptr;
    LPCTSTR m_pszRegistryKey = nullptr;
    LPCTSTR m_pszExeName = nullptr;
    HINSTANCE m_hInstance = nullptr;

private:
    CString m_strAppName;
    CString m_strRegistryKey;
    CString m_strExeName;
    CProfileStore* m_pProfile = nullptr;

    DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
CWinThread* AfxGetThread();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
BOOL AfxEnableControlContainer();
// Runs the program: constructs the Qt application and calls the application object's
// InitInstance, then Run or ExitInstance. The program's main() calls this.
// Drops the toolkit's own notices and warnings (for example about the desktop session) from
// standard error, keeping its errors: for a headless program whose standard error is its report.
void AfxQuietToolkitMessages();
int AfxWinMain(int argc, char** argv);
// The program's arguments as the C run time keeps them, set by AfxWinMain once the toolkit has
// taken its own options out: __argv[0] is the program, __argv[__argc] is null. 0 and null
// before AfxWinMain.
extern int __argc;
extern char** __argv;

// Common controls (nothing to register on this platform).
struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};
using LPINITCOMMONCONTROLSEX = INITCOMMONCONTROLSEX*;
constexpr DWORD ICC_WIN95_CLASSES = 0xFF;
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce);
