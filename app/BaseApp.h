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
    // Opens the file of that name beside the executable with the desktop's opener.
    virtual void OpenAppFile(CString strFile);
    // Accelerators of the main window before the framework's own filtering.
    BOOL ProcessMessageFilter(int code, LPMSG lpMsg) override;

    HACCEL m_hAccel = nullptr;

    DECLARE_MESSAGE_MAP()
};
