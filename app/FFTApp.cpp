#include "FFTApp.h"

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "AppFiles.h"
#include "FFTDlg.h"
#include "LangUtil.h"
#include "ModuleUtil.h"
#include "MyAboutDlg.h"

namespace {
constexpr UINT IDR_ACCELERATOR = 129;
constexpr char kSection[] = "data";

// Visits every value of the record with its name and default, in the record's order.
template <class F> void ForEachSetting(CFFTApp& app, F&& f) {
    char name[32];
    f("Hz", app.m_nHz, 0);
    f("cuthi", app.m_nCutHi, 0);
    f("cutlow", app.m_nCutLow, 0);
    f("retu", app.m_nColumn, 1);
    for (int i = 0; i < 11; ++i) {
        std::snprintf(name, sizeof name, "DFT_output%02d", i);
        f(name, app.m_nDftOutput[i], 0);
    }
    f("IDFT", app.m_nIdft, 0);
    for (int i = 0; i < 3; ++i) {
        std::snprintf(name, sizeof name, "IDFT_output%d", i);
        f(name, app.m_nIdftOutput[i], 0);
    }
    f("ZIKO", app.m_nZiko, 0);
    for (int i = 0; i < 3; ++i) {
        std::snprintf(name, sizeof name, "ZIKO_output%d", i);
        f(name, app.m_nZikoOutput[i], 0);
    }
}

// The main dialog that, once initialised, takes the files of the command line as dropped.
class CStartDlg : public CFFTDlg {
public:
    explicit CStartDlg(const std::vector<CString>& files) : CFFTDlg(nullptr), m_files(files) {}

protected:
    BOOL OnInitDialog() override {
        const BOOL result = CFFTDlg::OnInitDialog();
        for (const CString& file : m_files)
            OnDropFile(file);
        return result;
    }

private:
    const std::vector<CString>& m_files;
};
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
    TakeCommandLine(__argc, __argv);
    RunMainDialog();
    return FALSE;
}

void CFFTApp::TakeCommandLine(int argc, char** argv) {
    m_startFiles.clear();
    for (int i = 1; i < argc && argv && argv[i]; ++i) {
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(argv[i], ec);
        m_startFiles.emplace_back(ec ? argv[i] : absolute.lexically_normal().string().c_str());
    }
}

void CFFTApp::RunMainDialog() {
    CStartDlg dlg(m_startFiles);
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
}

void CFFTApp::LoadSettings() {
    ForEachSetting(*this, [this](const char* name, int& value, int def) {
        value = static_cast<int>(GetProfileInt(kSection, name, def));
    });
    SaveSettings();
}

void CFFTApp::SaveSettings() {
    ForEachSetting(*this, [this](const char* name, int& value, int) {
        WriteProfileInt(kSection, name, value);
    });
}

void CFFTApp::OnHelp() {
    const CString help = FindHelpIn(GetProgramDir(), IsJapaneseSystem());
    if (!help.IsEmpty())
        ShellOpenAsync(help);
}

void CFFTApp::OnAppAbout() {
    CMyAboutDlg dlg(RGB(220, 230, 198), RGB(0, 0, 0), nullptr);
    dlg.DoModal();
}
