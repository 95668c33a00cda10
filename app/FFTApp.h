// The application: start-up with the settings record, the main dialog run modally, and the
// help and about commands.
#pragma once

#include <vector>

#include "BaseApp.h"
#include "SettingsRecord.h"

// The application holds the settings record (CSettingsRecord) for the whole program run.
class CFFTApp : public CBaseApp, public CSettingsRecord {
public:
    CFFTApp();
    ~CFFTApp() override;

    // Settings, main dialog, end: always FALSE, so the program ends with the dialog.
    BOOL InitInstance() override;

    // The 23 values of the settings record, section "data" of the profile; loading writes
    // them all back, so that every value exists afterwards.
    void LoadSettings();
    void SaveSettings();

    // The files named on the command line (after the program), taken as dropped on the main
    // dialog when it opens, in order; relative paths are made absolute.
    void TakeCommandLine(int argc, char** argv);

    // fft.chm where the program's files are, else the manual in the system's language, with
    // the desktop's opener; nothing when there is neither.
    void OnHelp();
    void OnAppAbout();

protected:
    // Runs the main dialog (a test may run it otherwise).
    virtual void RunMainDialog();

    std::vector<CString> m_startFiles;

    DECLARE_MESSAGE_MAP()
};
