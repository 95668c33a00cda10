// The application object: start-up, the settings record in the profile, help and about.
#include "FFTApp.h"

#include <clocale>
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
    const CString help = FindHelpIn(GetProgramDir(), IsJapaneseSystem());
    if (!help.IsEmpty())
        ShellOpenAsync(help);
}

void CFFTApp::OnAppAbout() {
    CMyAboutDlg dlg(RGB(220, 230, 198), RGB(0, 0, 0), nullptr);
    dlg.DoModal();
}
