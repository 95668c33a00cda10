// The application base: start-up, the accelerator table, the settings key, files beside the program.
#include "BaseApp.h"

#include "ModuleUtil.h"
#include "RegistryKeyName.h"

BEGIN_MESSAGE_MAP(CBaseApp, CWinApp)
END_MESSAGE_MAP()

int CBaseApp::InitApp(UINT nIDAccel) {
    INITCOMMONCONTROLSEX icc{8, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    CWinApp::InitInstance();
    m_hAccel = ::LoadAccelerators(m_hInstance, MAKEINTRESOURCE(nIDAccel));
    SetRegistryKey(GetRegistryKeyName());
    return 0;
}

void CBaseApp::OpenAppFile(CString strFile) {
    ShellOpenAsync(GetModuleDir() + strFile);
}

BOOL CBaseApp::ProcessMessageFilter(int code, LPMSG lpMsg) {
    if (m_hAccel && m_pMainWnd && m_pMainWnd->m_hWnd &&
        ::TranslateAccelerator(m_pMainWnd->m_hWnd, m_hAccel, lpMsg))
        return TRUE;
    return CWinApp::ProcessMessageFilter(code, lpMsg);
}
