// The application base: start-up, the accelerator table, the settings key, files beside the
// program.
#include "BaseApp.h"

#include "AppFiles.h"
#include "ModuleUtil.h"
#include "RegistryKeyName.h"

// Start-up loads the accelerator table that ProcessMessageFilter uses later, and takes the
// settings key from the same folder that OpenAppFile searches first, so m_strProgramDir has to be
// set before InitApp to affect the key.
BEGIN_MESSAGE_MAP(CBaseApp, CWinApp)
END_MESSAGE_MAP()

int CBaseApp::InitApp(UINT nIDAccel) {
    INITCOMMONCONTROLSEX icc{8, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    CWinApp::InitInstance();
    m_hAccel = ::LoadAccelerators(m_hInstance, MAKEINTRESOURCE(nIDAccel));
    SetRegistryKey(GetRegistryKeyNameFor(GetProgramDir()));
    return 0;
}

void CBaseApp::OpenAppFile(CString strFile) {
    const CString path = FindAppFileIn(GetProgramDir(), strFile);
    if (!path.IsEmpty())
        ShellOpenAsync(path);
}

CString CBaseApp::GetProgramDir() const {
    return m_strProgramDir.IsEmpty() ? GetModuleDir() : m_strProgramDir;
}

BOOL CBaseApp::ProcessMessageFilter(int code, LPMSG lpMsg) {
    // Without a table or a main window with a handle the message goes to the framework; a
    // translated key ends here.
    if (m_hAccel && m_pMainWnd && m_pMainWnd->m_hWnd &&
        ::TranslateAccelerator(m_pMainWnd->m_hWnd, m_hAccel, lpMsg))
        return TRUE;
    return CWinApp::ProcessMessageFilter(code, lpMsg);
}
