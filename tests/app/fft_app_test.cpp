// Start-up of the application: settings loaded and written back before the dialog shows and
// stored when it closes; help and about routed from the dialog to the application object.
#include <QTimer>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <thread>

#include "DialogHarness.h"
#include "ModuleUtil.h"
#include "Profile.h"
#include "Shell.h"

using namespace quavio::test;

namespace {

// Starts the application against a settings file in a temporary directory and checks what is
// loaded, shown and stored. CStartApp can call a test's function where the modal dialog would run;
// tests that run a real modal window set a timer first, which inspects and closes it from inside
// its event loop. The help tests replace the system's opener with a program that records its
// arguments in a file, which OpenerArgs waits for. These names and RecordMembers share one order,
// so an index pairs a stored name with its member.
const char* const kValueNames[] = {
    "Hz",           "cuthi",        "cutlow",       "retu",         "DFT_output00", "DFT_output01",
    "DFT_output02", "DFT_output03", "DFT_output04", "DFT_output05", "DFT_output06", "DFT_output07",
    "DFT_output08", "DFT_output09", "DFT_output10", "IDFT",         "IDFT_output0", "IDFT_output1",
    "IDFT_output2", "ZIKO",         "ZIKO_output0", "ZIKO_output1", "ZIKO_output2"};

// The values stored under section "data", by name.
std::map<std::string, std::string> StoredValues(const fs::path& file) {
    std::map<std::string, std::string> values;
    bool inData = false;
    for (const std::string& line : Lines(ReadFile(file))) {
        // Any line starting with a bracket ends the current section, and only an exact "[data]"
        // opens the wanted one.
        if (!line.empty() && line[0] == '[')
            inData = line == "[data]";
        else if (inData && line.find('=') != std::string::npos)
            values[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    }
    return values;
}

// An application whose main dialog is looked at by the test instead of being run.
class CStartApp : public CFFTApp {
public:
    // Left empty, it lets the real modal dialog run.
    std::function<void()> atDialog;
    // Names the base class explicitly, so the real dialog runs even when atDialog is set.
    void RunDialog() { CFFTApp::RunMainDialog(); }
    const std::vector<CString>& StartFiles() const { return m_startFiles; }

protected:
    void RunMainDialog() override {
        if (atDialog)
            atDialog();
        else
            CFFTApp::RunMainDialog();
    }
};

class FFTAppTest : public ::testing::Test {
protected:
    TempDir dir;
    // Set before app is constructed and restored after it is destroyed, so the settings stay
    // inside dir for the application's whole life.
    EnvGuard config{"XDG_CONFIG_HOME", (dir.path() / "config").string()};
    CStartApp app;
    FFTAppTest() { app.m_pszAppName = "quavio_test"; }
    // "Setting.ini" beside the test program names no key: the default key "VARKO".
    fs::path SettingsFile() { return dir.path() / "config" / "VARKO" / "quavio_test.conf"; }
};

TEST_F(FFTAppTest, FirstStartWritesEveryValueBeforeTheDialog) {
    // A Setting.ini there could name another key, and SettingsFile() would then look in the wrong
    // directory.
    ASSERT_FALSE(fs::exists(GetModuleDir().str() + "Setting.ini"));
    bool seen = false;
    app.atDialog = [&] {
        seen = true;
        const auto values = StoredValues(SettingsFile());
        // 4 numbers, 11 DFT flags, IDFT with 3 flags and ZIKO with 3 flags: 4 + 11 + 4 + 4 = 23.
        EXPECT_EQ(values.size(), 23u);
        for (const char* name : kValueNames)
            EXPECT_EQ(values.at(name), std::string(name) == "retu" ? "1" : "0") << name;
    };
    EXPECT_FALSE(app.InitInstance());
    // The checks above count only if the function was called at all.
    EXPECT_TRUE(seen);
}

TEST_F(FFTAppTest, StoredValuesAreLoadedAndMissingOnesWrittenBack) {
    fs::create_directories(SettingsFile().parent_path());
    // Gives 4 of the 23 values; the other 19 must come from the defaults, such as 1 for the
    // column.
    WriteFile(SettingsFile(), "[data]\nHz=500\ncuthi=120\nIDFT=1\nDFT_output10=1\n");
    app.atDialog = [&] {
        EXPECT_EQ(app.m_nHz, 500);
        EXPECT_EQ(app.m_nCutHi, 120);
        EXPECT_EQ(app.m_nIdft, 1);
        EXPECT_EQ(app.m_nDftOutput[10], 1);
        EXPECT_EQ(app.m_nColumn, 1);
        // Read while the dialog would be open, so the missing values were written back during the
        // start and not at the close.
        EXPECT_EQ(StoredValues(SettingsFile()).size(), 23u);
    };
    app.InitInstance();
}

// Every member of the record, in the order of its value names.
std::vector<int*> RecordMembers(CFFTApp& a) {
    // The pointers lead into the given object and hold only while it lives. A new member needs its
    // place both here and in kValueNames.
    std::vector<int*> m{&a.m_nHz, &a.m_nCutHi, &a.m_nCutLow, &a.m_nColumn};
    for (int& v : a.m_nDftOutput)
        m.push_back(&v);
    m.push_back(&a.m_nIdft);
    for (int& v : a.m_nIdftOutput)
        m.push_back(&v);
    m.push_back(&a.m_nZiko);
    for (int& v : a.m_nZikoOutput)
        m.push_back(&v);
    return m;
}

TEST_F(FFTAppTest, EveryValueRoundTripsThroughTheSettingsFile) {
    // InitInstance doesn't run in this test, so the key it would have set is given by hand.
    app.SetRegistryKey("VARKO");
    const std::vector<int*> members = RecordMembers(app);
    ASSERT_EQ(members.size(), 23u);
    // Hz gets -7, cuthi 1001 and so on up to 1022 for ZIKO_output2. As no two are equal, swapped
    // members show up.
    for (size_t i = 0; i < members.size(); ++i)
        *members[i] = i == 0 ? -7 : static_cast<int>(1000 + i); // distinct, one negative
    app.SaveSettings();
    const auto stored = StoredValues(SettingsFile());
    // Looks at the file itself: two names swapped in both saving and loading would pass the reload
    // below unnoticed.
    for (size_t i = 0; i < members.size(); ++i)
        EXPECT_EQ(stored.at(kValueNames[i]), std::to_string(*members[i])) << kValueNames[i];

    // A fresh object, so its values can only come from the file.
    CStartApp again;
    again.m_pszAppName = "quavio_test";
    again.SetRegistryKey("VARKO");
    again.LoadSettings();
    const std::vector<int*> loaded = RecordMembers(again);
    for (size_t i = 0; i < members.size(); ++i)
        EXPECT_EQ(*loaded[i], *members[i]) << kValueNames[i];
}

TEST_F(FFTAppTest, DamagedSettingsFileGivesTheDefaults) {
    fs::create_directories(SettingsFile().parent_path());
    // The length is explicit because the text contains a zero byte, at which a plain literal would
    // end: 8 bytes up to the first line break, 7 for the Hz line, 5 for "retu=" and 2 stray bytes
    // make 22.
    WriteFile(SettingsFile(), std::string("\x01\x02[data\nHz=abc\nretu=\0\xff", 22));
    app.SetRegistryKey("VARKO");
    app.LoadSettings();
    for (int* v : RecordMembers(app))
        EXPECT_EQ(*v, v == &app.m_nColumn ? 1 : 0);
    // Nothing here calls SaveSettings, so LoadSettings itself has to write the file back.
    EXPECT_EQ(StoredValues(SettingsFile()).size(), 23u) << "written back whole";
}

// The real start-up: the modal dialog shows the stored values; closing it stores them.
TEST_F(FFTAppTest, DialogShowsTheSettingsAndTheCloseStoresThem) {
    fs::create_directories(SettingsFile().parent_path());
    WriteFile(SettingsFile(), "[data]\nHz=500\ncuthi=250\ncutlow=10\nretu=3\nIDFT=0\n"
                              "ZIKO=1\nZIKO_output1=1\nDFT_output03=1\n");
    bool checked = false;
    // Set before InitInstance, which doesn't return until the dialog closes; the timer fires
    // inside the dialog's event loop.
    QTimer::singleShot(50, [&] {
        auto* dlg = static_cast<CFFTDlg*>(AfxGetMainWnd());
        ASSERT_NE(dlg, nullptr);
        CString s;
        dlg->GetDlgItemText(1015, s);
        EXPECT_EQ(s, "500");
        dlg->GetDlgItemText(1016, s);
        EXPECT_EQ(s, "250") << "the stored high cut, not half the sampling frequency";
        dlg->GetDlgItemText(1000, s);
        EXPECT_EQ(s, "10");
        dlg->GetDlgItemText(1024, s);
        EXPECT_EQ(s, "3");
        dlg->GetDlgItemText(1012, s);
        EXPECT_EQ(s, "") << "paths are not stored";
        // IDFT=0 leaves the IFFT output edit disabled, while ZIKO=1 enables the autocorrelation
        // one, independently of it.
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dlg->m_hWnd, 1021)));
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dlg->m_hWnd, 1023)));
        EXPECT_EQ(dlg->SendDlgItemMessage(1031, BM_GETCHECK), BST_CHECKED);
        EXPECT_EQ(dlg->SendDlgItemMessage(1005, BM_GETCHECK), BST_CHECKED);
        // The high cut follows the typed frequency: half of 48000.9 is 24000.45, stored below as
        // 24000, and the frequency itself as 48000.
        dlg->SetDlgItemText(1015, "48000.9");
        dlg->SendDlgItemMessage(1002, BM_SETCHECK, BST_CHECKED);
        checked = true;
        // Ends the modal loop; without it InitInstance would not return.
        dlg->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(checked);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    const auto values = StoredValues(SettingsFile());
    EXPECT_EQ(values.at("Hz"), "48000");
    EXPECT_EQ(values.at("cuthi"), "24000");
    EXPECT_EQ(values.at("DFT_output00"), "1");
    EXPECT_EQ(values.at("ZIKO_output1"), "1");
    EXPECT_EQ(values.at("retu"), "3");
}

// A frequency is kept as a whole number: truncated, and held at an int's limits beyond them
// (the conversion of such a double to int would be undefined).
TEST(SettingsRecord, FrequenciesAreTruncatedAndSaturated) {
    // The values lie on both sides of the limits: 2147483647.5 still truncates to INT_MAX,
    // 2147483648.0 is the first whole number beyond it. Not-a-number becomes 0.
    const std::pair<double, int> cases[] = {
        {48000.9, 48000},        {-3.7, -3},
        {2147483647.5, INT_MAX}, {2147483648.0, INT_MAX},
        {1e300, INT_MAX},        {-2147483648.9, INT_MIN},
        {-1e300, INT_MIN},       {std::numeric_limits<double>::infinity(), INT_MAX},
        {std::nan(""), 0},
    };
    for (const auto& [value, want] : cases)
        EXPECT_EQ(RecordInt(value), want) << value;
    // All three frequencies are out of range, so each field has to pass through the saturation.
    CRunSettings run;
    run.m_dHz = 1e12;
    run.m_dCutHigh = 5e11;
    run.m_dCutLow = -1e12;
    CSettingsRecord record;
    record.FromRunSettings(run);
    EXPECT_EQ(record.m_nHz, INT_MAX);
    EXPECT_EQ(record.m_nCutHi, INT_MAX);
    EXPECT_EQ(record.m_nCutLow, INT_MIN);
}

// What the opener received, once it has run.
std::vector<std::string> OpenerArgs(const fs::path& out, int tries = 500) {
    // The opener runs beside the test, so its file is polled for every 10 ms: 500 tries are about
    // 5 seconds. Tests that expect nothing to open pass 50, about half a second.
    for (int i = 0; i < tries && !fs::exists(out); ++i) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // An empty result means that no opener ran in that time.
    return fs::exists(out) ? ParseArgvRecord(ReadFile(out)).argv : std::vector<std::string>{};
}

TEST_F(FFTAppTest, HelpOpensTheHelpFileBesideTheProgram) {
    const fs::path out = dir.path() / "argv";
    // Set for good: the opener's thread, which reads the environment, is never joined.
    ::setenv("QUAVIO_ARGV_OUT", out.string().c_str(), 1);
    // The recorder takes the opener's place and writes its arguments to the file named by the
    // variable above.
    SetShellOpenerProgram(QUAVIO_ARGV_RECORDER);
    const fs::path bin = dir.path() / "bin";
    fs::create_directories(bin);
    WriteFile(bin / "fft.chm", "chm");
    app.m_strProgramDir = CString(bin.string() + "/");
    CFFTDlg dlg;
    ASSERT_TRUE(dlg.Create(CFFTDlg::IDD));
    // InitInstance doesn't run here, so the main window is set by hand.
    app.m_pMainWnd = &dlg;
    QWidget* window = AfxWindow::FromHandle(dlg.m_hWnd)->Widget();
    const std::vector<std::string> want = {QUAVIO_ARGV_RECORDER, (bin / "fft.chm").string()};

    QTest::keyClick(window, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_TRUE(OpenerArgs(out, 50).empty()) << "F1 with Shift opens nothing";
    QTest::keyClick(window, Qt::Key_F1);
    EXPECT_EQ(OpenerArgs(out), want);
    // Otherwise the next wait would find the old record at once and pass without a new opening.
    fs::remove(out);
    // The window menu's Help item.
    dlg.SendMessage(WM_SYSCOMMAND, ID_HELP, 0);
    EXPECT_EQ(OpenerArgs(out), want);

    // The application outlives this local dialog and must not keep a pointer to it.
    app.m_pMainWnd = nullptr;
    SetShellOpenerProgram(nullptr);
}

// Help opens the chm beside the program, else the manual of the installed tree in the system's
// language, else nothing at all.
TEST_F(FFTAppTest, HelpLookupOrder) {
    const fs::path out = dir.path() / "argv";
    ::setenv("QUAVIO_ARGV_OUT", out.string().c_str(), 1);
    SetShellOpenerProgram(QUAVIO_ARGV_RECORDER);
    const fs::path bin = dir.path() / "bin";
    const fs::path html = dir.path() / "share" / "doc" / "quavio" / "html";
    fs::create_directories(bin);
    // The language directories exist from the start but are still empty in the first check: a
    // directory without its index.html is not a manual.
    fs::create_directories(html / "ja");
    fs::create_directories(html / "en");
    app.m_strProgramDir = CString(bin.string() + "/");
    // The locale alone decides below: no LANGUAGE before it.
    EnvGuard language("LANGUAGE", std::nullopt);

    {
        // LC_ALL would take precedence over LANG, so it is removed for LANG to decide.
        EnvGuard lang("LC_ALL", std::nullopt);
        EnvGuard lang2("LANG", "C");
        app.OnHelp();
        EXPECT_TRUE(OpenerArgs(out, 50).empty()) << "neither the chm nor the manual";
    }
    WriteFile(html / "ja" / "index.html", "ja");
    WriteFile(html / "en" / "index.html", "en");
    struct Case {
        const char* locale;
        fs::path expected;
    };
    // "C" names no language and falls back to the English manual.
    const Case cases[] = {
        {"ja_JP.UTF-8", html / "ja" / "index.html"},
        {"en_GB.UTF-8", html / "en" / "index.html"},
        {"C", html / "en" / "index.html"},
    };
    for (const Case& c : cases) {
        EnvGuard lang("LC_ALL", c.locale);
        app.OnHelp();
        EXPECT_EQ(OpenerArgs(out),
                  (std::vector<std::string>{QUAVIO_ARGV_RECORDER, c.expected.string()}))
            << c.locale;
        // Cleared for the next locale, whose wait would otherwise return this record.
        fs::remove(out);
    }
    // The Japanese manual is still there, so the result below shows that the chm comes first.
    WriteFile(bin / "fft.chm", "chm");
    {
        EnvGuard lang("LC_ALL", "ja_JP.UTF-8");
        app.OnHelp();
        EXPECT_EQ(OpenerArgs(out),
                  (std::vector<std::string>{QUAVIO_ARGV_RECORDER, (bin / "fft.chm").string()}));
    }
    SetShellOpenerProgram(nullptr);
}

// "quavio FILE": the dialog opens with FILE taken as dropped; without one the paths are empty.
TEST_F(FFTAppTest, FileOnTheCommandLineIsTakenAsDropped) {
    // The space in the directory name shows that a path is kept in one piece. Nothing creates the
    // file; only its path is looked at.
    const fs::path data = dir.path() / "my data" / "wave.txt";
    struct Case {
        std::vector<std::string> args;
        std::string input, base;
    };
    const std::string relative = fs::relative(data, fs::current_path()).string();
    const std::string stem = (data.parent_path() / "wave").string();
    // A relative path has to come out absolute, and of two files the last one is taken.
    const std::vector<Case> cases = {
        {{"quavio"}, "", ""},
        {{"quavio", data.string()}, data.string(), stem},
        {{"quavio", relative}, data.string(), stem},
        {{"quavio", "/elsewhere/first.dat", data.string()}, data.string(), stem},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv;
        for (const std::string& a : c.args)
            argv.push_back(const_cast<char*>(a.c_str()));
        // Ends with a null pointer as main's argv does; the count passed below leaves it out.
        argv.push_back(nullptr);
        app.TakeCommandLine(static_cast<int>(c.args.size()), argv.data());
        std::map<int, std::string> shown;
        // Set before RunDialog, which blocks until this function closes the dialog; shown is
        // filled by the time it returns.
        QTimer::singleShot(50, [&] {
            auto* dlg = static_cast<CFFTDlg*>(AfxGetMainWnd());
            ASSERT_NE(dlg, nullptr);
            for (int id : {1012, 1019, 1021, 1023}) {
                CString s;
                dlg->GetDlgItemText(id, s);
                shown[id] = s.str();
            }
            dlg->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        });
        app.RunDialog();
        EXPECT_EQ(shown[1012], c.input);
        EXPECT_EQ(shown[1019], c.base.empty() ? "" : c.base + "_FFT.d");
        EXPECT_EQ(shown[1021], c.base.empty() ? "" : c.base + "_IFFT.d");
        EXPECT_EQ(shown[1023], c.base.empty() ? "" : c.base + "_FZIKO.d");
    }
}

// The start-up takes the program's arguments as the framework left them.
TEST_F(FFTAppTest, StartUpTakesTheProgramsArguments) {
    const std::string file = (dir.path() / "wave.txt").string();
    char program[] = "quavio";
    std::vector<char*> argv = {program, const_cast<char*>(file.c_str()), nullptr};
    // These are globals shared by the whole test program, so they are put back before the result
    // is checked.
    const int oldArgc = __argc;
    char** const oldArgv = __argv;
    __argc = 2;
    __argv = argv.data();
    std::vector<CString> seen;
    app.atDialog = [&] { seen = app.StartFiles(); };
    app.InitInstance();
    __argc = oldArgc;
    __argv = oldArgv;
    // The program's own name must not be among the files.
    EXPECT_EQ(seen, std::vector<CString>{CString(file.c_str())});
}

// F10 and the window menu's About reach the application object's command map.
class CAboutSpyApp : public CFFTApp {
public:
    int abouts = 0;
    void OnAboutSpy() { ++abouts; }
    DECLARE_MESSAGE_MAP()
};
// The derived class's map is searched before its base's, so the spy's entry receives the command
// instead of CFFTApp's.
BEGIN_MESSAGE_MAP(CAboutSpyApp, CFFTApp)
ON_COMMAND(ID_APP_ABOUT, OnAboutSpy)
END_MESSAGE_MAP()

TEST(FFTApp, AboutIsRoutedToTheApplication) {
    TempDir dir;
    EnvGuard config("XDG_CONFIG_HOME", dir.str());
    CAboutSpyApp spy;
    spy.m_pszAppName = "quavio_test";
    spy.InitApp(129);
    // F10 is an accelerator key, so the table has to be loaded before it is pressed.
    ASSERT_NE(spy.m_hAccel, nullptr);
    CFFTDlg dlg;
    ASSERT_TRUE(dlg.Create(CFFTDlg::IDD));
    spy.m_pMainWnd = &dlg;
    QWidget* window = AfxWindow::FromHandle(dlg.m_hWnd)->Widget();
    QTest::keyClick(window, Qt::Key_F10);
    EXPECT_EQ(spy.abouts, 1);
    dlg.SendMessage(WM_SYSCOMMAND, ID_APP_ABOUT, 0);
    // Waits up to 2 seconds, as the menu command may arrive only once events are processed.
    PumpUntil([&] { return spy.abouts == 2; }, 2000);
    EXPECT_EQ(spy.abouts, 2);
    // The dialog is destroyed before spy, which was declared earlier, so the pointer is cleared
    // first.
    spy.m_pMainWnd = nullptr;
}

} // namespace

namespace {
// F10 shows the about box, modal over the main dialog; a close request ends it.
TEST(FFTApp, AboutShowsTheAboutBox) {
    TempDir dir;
    EnvGuard config("XDG_CONFIG_HOME", dir.str());
    CFFTApp app;
    app.m_pszAppName = "quavio_test";
    app.InitApp(129);
    CFFTDlg dlg;
    ASSERT_TRUE(dlg.Create(CFFTDlg::IDD));
    app.m_pMainWnd = &dlg;
    QWidget* window = AfxWindow::FromHandle(dlg.m_hWnd)->Widget();
    bool shown = false, mainBlocked = false;
    // Has to be set before the key press, which blocks in the box's modal loop.
    QTimer::singleShot(200, [&] {
        QWidget* box = QApplication::activeModalWidget();
        // Another modal window must be active, not the main dialog itself.
        shown = box && box != window && box->isVisible();
        mainBlocked = box && box->windowModality() != Qt::NonModal;
        // With no box, both flags stay false and the test fails by its checks instead of on a null
        // pointer.
        if (box)
            box->close();
    });
    QTest::keyClick(window, Qt::Key_F10); // returns when the box has been closed
    EXPECT_TRUE(shown);
    EXPECT_TRUE(mainBlocked);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    app.m_pMainWnd = nullptr;
}
} // namespace
