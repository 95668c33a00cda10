// The application: start-up with the settings record, the main dialog run modally, and the
// help and about commands.
#pragma once

#include <vector>

#include "BaseApp.h"

class CFFTApp : public CBaseApp {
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

    // The settings record.
    int m_nHz = 0;
    int m_nCutHi = 0;
    int m_nCutLow = 0;
    int m_nColumn = 1;
    int m_nDftOutput[11] = {};
    int m_nIdft = 0;
    int m_nIdftOutput[3] = {};
    int m_nZiko = 0;
    int m_nZikoOutput[3] = {};

protected:
    // Runs the main dialog; the batch program runs without one.
    virtual void RunMainDialog();

    std::vector<CString> m_startFiles;

    DECLARE_MESSAGE_MAP()
};
