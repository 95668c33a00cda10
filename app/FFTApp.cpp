// The application object: start-up, the settings record in the profile, help and about.
#include "FFTApp.h"

#include <clocale>

#include "FFTDlg.h"
#include "MyAboutDlg.h"

namespace {
constexpr UINT IDR_ACCELERATOR = 129;
constexpr char kSection[] = "data";
} // namespace

BEGIN_MESSAGE_MAP(CFFTApp, CBaseApp)
ON_COMMAND(ID_HELP, OnHelp)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
END_MESSAGE_MAP()

CFFTApp::CFFTApp() = default;
CFFTApp::~CFFTApp() = default;

BOOL CFFTApp::InitInstance() {
    // Qt has set the locale from the environment; numbers are read and written in the "C"
    // form whatever the user's decimal separator.
    std::setlocale(LC_NUMERIC, "C");
    AfxEnableControlContainer();
    CBaseApp::InitApp(IDR_ACCELERATOR);
    LoadSettings();
    RunMainDialog();
    return FALSE;
}

void CFFTApp::RunMainDialog() {
    CFFTDlg dlg(nullptr);
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
}

void CFFTApp::LoadSettings() {
    ForEachValue([this](const char* name, int& value, int def) {
        value = static_cast<int>(GetProfileInt(kSection, name, def));
    });
    SaveSettings();
}

void CFFTApp::SaveSettings() {
    ForEachValue(
        [this](const char* name, int& value, int) { WriteProfileInt(kSection, name, value); });
}

void CFFTApp::OnHelp() {
    OpenAppFile("fft.chm");
}

void CFFTApp::OnAppAbout() {
    CMyAboutDlg dlg(RGB(220, 230, 198), RGB(0, 0, 0), nullptr);
    dlg.DoModal();
}
