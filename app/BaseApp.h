// A reusable application base: common controls, an accelerator table for the main window, the
// settings key named in "Setting.ini", and files beside the executable opened by the desktop.
#pragma once

#include "WinApp.h"

class CBaseApp : public CWinApp {
public:
    CBaseApp() = default;
    ~CBaseApp() override = default;

    // Common controls, the framework's start-up, accelerator table nIDAccel, settings key.
    // Always 0.
    virtual int InitApp(UINT nIDAccel);
    // Opens the file of that name beside the executable, or else in the installed data folder,
    // with the desktop's opener; nothing when it is in neither.
    virtual void OpenAppFile(CString strFile);
    // The folder from which the program's files are looked for: m_strProgramDir when set,
    // otherwise the executable's folder.
    CString GetProgramDir() const;
    // Accelerators of the main window before the framework's own filtering.
    BOOL ProcessMessageFilter(int code, LPMSG lpMsg) override;

    HACCEL m_hAccel = nullptr;
    // Empty for the executable's folder; a test names another.
    CString m_strProgramDir;

    DECLARE_MESSAGE_MAP()
};
