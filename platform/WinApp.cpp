// The application object: start-up, command routing, accelerators and the profile functions.
#include "WinApp.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

#include "Dc.h"
#include "Translation.h"
#include "WndImpl.h"

#include "Profile.h"

namespace {
// Set by the constructor and cleared by the destructor. AfxWinMain finds the program's object
// here, so that object must be constructed before AfxWinMain runs, usually as a global.
CWinApp* g_app = nullptr;
} // namespace

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR lpszAppName) {
    g_app = this;
    if (lpszAppName) {
        m_strAppName = lpszAppName;
        // Points into m_strAppName, so that string must not change while the pointer is in use.
        // Without a name the pointer stays null and AfxWinMain fills it in.
        m_pszAppName = m_strAppName.GetString();
    }
    m_pProfile = new CProfileStore;
}

CWinApp::~CWinApp() {
    delete m_pProfile;
    // A later CWinApp may have taken the place; its registration must survive this one's
    // destruction.
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}
int CWinApp::ExitInstance() {
    return 0;
}
// Returns the event loop's exit code and ignores that of ExitInstance. Without a Qt application
// there is no loop and the code is 0.
int CWinApp::Run() {
    const int code = qApp ? QApplication::exec() : 0;
    ExitInstance();
    return code;
}

BOOL CWinApp::OnCmdMsg(UINT nID, int nCode, LRESULT* pResult) {
    return CCmdTarget::OnCmdMsg(nID, nCode, pResult);
}

// Reads m_pszAppName at the time of the call, so the name must be set first. From InitInstance
// this holds, since AfxWinMain fills a missing name before calling it.
void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey) {
    m_strRegistryKey = lpszRegistryKey ? lpszRegistryKey : "";
    m_pszRegistryKey = m_strRegistryKey.GetString();
    m_pProfile->SetKey(m_strRegistryKey, CString(m_pszAppName ? m_pszAppName : ""));
}
void CWinApp::SetRegistryKey(UINT) {
    // String resources are not needed by the program: the key name is always given as text.
    SetRegistryKey("");
}
UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault) {
    // A negative value becomes a large UINT: -1 turns into 4294967295, and casting the result back
    // to int restores it.
    return static_cast<UINT>(m_pProfile->GetInt(lpszSection, lpszEntry, nDefault));
}
BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue) {
    return m_pProfile->WriteInt(lpszSection, lpszEntry, nValue);
}

HICON CWinApp::LoadIcon(UINT nIDResource) const {
    return ::LoadIcon(m_hInstance, nIDResource);
}
HICON CWinApp::LoadIcon(LPCTSTR lpszResourceName) const {
    return ::LoadIcon(m_hInstance, lpszResourceName);
}

CWinApp* AfxGetApp() {
    return g_app;
}
// Gives the application object on whatever thread it is called, not the worker's own CWinThread.
CWinThread* AfxGetThread() {
    return g_app;
}
CWnd* AfxGetMainWnd() {
    return g_app ? g_app->m_pMainWnd : nullptr;
}
HINSTANCE AfxGetInstanceHandle() {
    return g_app ? g_app->m_hInstance : nullptr;
}
HINSTANCE AfxGetResourceHandle() {
    return AfxGetInstanceHandle();
}
BOOL AfxEnableControlContainer() {
    return TRUE;
}
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*) {
    return TRUE;
}

// The application's name is the executable's base name without its extension.
static CString ExecutableBaseName(const char* argv0) {
    char path[4096] = {};
    // readlink writes no terminator, so the text is taken by its length n; on failure argv0 serves
    // instead.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    const QString file = n > 0 ? QString::fromUtf8(path, static_cast<int>(n)) : AfxQ(argv0);
    // completeBaseName cuts at the last dot only: "tool.v2.bin" becomes "tool.v2".
    return AfxC(QFileInfo(file).completeBaseName());
}

int __argc = 0;
char** __argv = nullptr;

int AfxWinMain(int argc, char** argv) {
    QApplication app(argc, argv);
    __argc = argc;
    __argv = argv;
    AfxInitPlatform();
    AfxInstallTranslators();
    CWinApp* theApp = AfxGetApp();
    if (!theApp)
        return 1;
    if (!theApp->m_pszAppName) {
        // Static because m_pszAppName keeps a bare pointer into this string, which must outlive
        // the function.
        static CString name;
        name = ExecutableBaseName(argc > 0 ? argv[0] : "");
        theApp->m_pszAppName = name.GetString();
    }
    if (!theApp->m_pszExeName)
        theApp->m_pszExeName = theApp->m_pszAppName;
    // FALSE means that no event loop is wanted, the usual course of a program that did its work in
    // a modal dialog; the exit code then comes from ExitInstance.
    if (!theApp->InitInstance()) {
        if (theApp->m_pMainWnd)
            theApp->m_pMainWnd = nullptr;
        return theApp->ExitInstance();
    }
    return theApp->Run();
}

// ---- Accelerators -------------------------------------------------------------------------
HACCEL LoadAccelerators(HINSTANCE, UINT nID) {
    // The handle is the table's own address, which TranslateAccelerator casts back; the const is
    // dropped only to fit the handle type.
    return reinterpret_cast<HACCEL>(const_cast<AfxAccelTable*>(AfxFindAcceleratorTable(nID)));
}
HACCEL LoadAccelerators(HINSTANCE hInstance, LPCTSTR lpTableName) {
    // Only numeric identifiers can be looked up: MAKEINTRESOURCE(128) has no bits above the low 16
    // and passes, while a pointer to real text gives null.
    if (!IS_INTRESOURCE(lpTableName))
        return nullptr;
    return LoadAccelerators(hInstance,
                            static_cast<UINT>(reinterpret_cast<std::uintptr_t>(lpTableName)));
}

int TranslateAccelerator(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg) {
    const auto* table = reinterpret_cast<const AfxAccelTable*>(hAccTable);
    if (!table || !lpMsg || !hWnd)
        return 0;
    if (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN)
        return 0;
    BYTE held = 0;
    if (GetKeyState(VK_SHIFT) < 0)
        held |= FSHIFT;
    if (GetKeyState(VK_CONTROL) < 0)
        held |= FCONTROL;
    if (GetKeyState(VK_MENU) < 0)
        held |= FALT;
    if (lpMsg->message == WM_SYSKEYDOWN)
        held |= FALT;
    for (int i = 0; i < table->count; ++i) {
        const ACCEL& a = table->entries[i];
        // Entries without FVIRTKEY, which stand for characters, are passed over.
        if (!(a.fVirt & FVIRTKEY) || a.key != lpMsg->wParam)
            continue;
        // The modifiers must match exactly: with Ctrl and Shift held, held is 0x0C, so an entry
        // for Ctrl alone (0x08) does not fire. The mask keeps FVIRTKEY and FNOINVERT out of the
        // comparison.
        if ((a.fVirt & (FSHIFT | FCONTROL | FALT)) != held)
            continue;
        ::SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        // The first match ends the search, and the result is 1 whatever the command's handler
        // returned; the caller should then not dispatch the key.
        return 1;
    }
    return 0;
}

namespace {
void QuietMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}
} // namespace

void AfxQuietToolkitMessages() {
    // The handler serves the whole process; messages issued before this call still go to the
    // earlier one.
    qInstallMessageHandler(QuietMessageHandler);
}
