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

// Listed in the same order as the pointers RecordMembers returns, so one index pairs a name with
// its member: index 0 is Hz, index 3 is retu, index 22 is ZIKO_output2. A new setting needs an
// entry at the same place in both.
const char* const kValueNames[] = {
    "Hz",           "cuthi",        "cutlow",       "retu",         "DFT_output00", "DFT_output01",
    "DFT_output02", "DFT_output03", "DFT_output04", "DFT_output05", "DFT_output06", "DFT_output07",
    "DFT_output08", "DFT_output09", "DFT_output10", "IDFT",         "IDFT_output0", "IDFT_output1",
    "IDFT_output2", "ZIKO",         "ZIKO_output0", "ZIKO_output1", "ZIKO_output2"};

// The values stored under section "data", by name.
std::map<std::string, std::string> StoredValues(const fs::path& file) {
    // A section header switches collecting on or off, so keys of other sections are ignored. A
    // line is split at its first '=', and a key that occurs twice keeps its last value.
    std::map<std::string, std::string> values;
    bool inData = false;
    for (const std::string& line : Lines(ReadFile(file))) {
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
    // Called in place of the modal dialog when set. Left empty, the real dialog runs, as the test
    // of the dialog's own start-up needs.
    std::function<void()> atDialog;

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
    // The order of these members matters: the environment guard takes its path from dir and is set
    // before app is constructed. Destruction runs the other way, so the folder goes last.
    TempDir dir;
    EnvGuard config{"XDG_CONFIG_HOME", (dir.path() / "config").string()};
    CStartApp app;
    FFTAppTest() { app.m_pszAppName = "quavio_test"; }
    // "Setting.ini" beside the test program names no key: the default key "VARKO".
    fs::path SettingsFile() { return dir.path() / "config" / "VARKO" / "quavio_test.conf"; }
};

TEST_F(FFTAppTest, FirstStartWritesEveryValueBeforeTheDialog) {
    // A Setting.ini there could name another key, and SettingsFile() would then look in the wrong
    // place.
    ASSERT_FALSE(fs::exists(GetModuleDir().str() + "Setting.ini"));
    bool seen = false;
    app.atDialog = [&] {
        seen = true;
        const auto values = StoredValues(SettingsFile());
        EXPECT_EQ(values.size(), 23u);
        // at() throws for a missing name, where operator[] would add an empty entry and hide the
        // gap.
        for (const char* name : kValueNames)
            EXPECT_EQ(values.at(name), std::string(name) == "retu" ? "1" : "0") << name;
    };
    EXPECT_FALSE(app.InitInstance());
    // The checks above sit in the callback, so this one catches a start-up that never reached the
    // dialog.
    EXPECT_TRUE(seen);
}

TEST_F(FFTAppTest, StoredValuesAreLoadedAndMissingOnesWrittenBack) {
    fs::create_directories(SettingsFile().parent_path());
    // Only four of the 23 values are given. retu is absent and must load as its default 1, and by
    // the time the dialog would show, the file must hold all 23.
    WriteFile(SettingsFile(), "[data]\nHz=500\ncuthi=120\nIDFT=1\nDFT_output10=1\n");
    app.atDialog = [&] {
        EXPECT_EQ(app.m_nHz, 500);
        EXPECT_EQ(app.m_nCutHi, 120);
        EXPECT_EQ(app.m_nIdft, 1);
        EXPECT_EQ(app.m_nDftOutput[10], 1);
        EXPECT_EQ(app.m_nColumn, 1);
        EXPECT_EQ(StoredValues(SettingsFile()).size(), 23u);
    };
    app.InitInstance();
}

// Every member of the record, in the order of its value names.
std::vector<int*> RecordMembers(CFFTApp& a) {
    // The sequence is 4 + 11 + 1 + 3 + 1 + 3 = 23 members, matching kValueNames. The pointers
    // refer into the object passed, so they are valid only while it lives.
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
    // InitInstance is not run here, so the key is set by hand, to the one SettingsFile() expects.
    app.SetRegistryKey("VARKO");
    const std::vector<int*> members = RecordMembers(app);
    ASSERT_EQ(members.size(), 23u);
    // Index 0 gets -7, index 1 gets 1001 and index 22 gets 1022, so two members stored under each
    // other's names would show up as a mismatch.
    for (size_t i = 0; i < members.size(); ++i)
        *members[i] = i == 0 ? -7 : static_cast<int>(1000 + i); // distinct, one negative
    app.SaveSettings();
    const auto stored = StoredValues(SettingsFile());
    for (size_t i = 0; i < members.size(); ++i)
        EXPECT_EQ(stored.at(kValueNames[i]), std::to_string(*members[i])) << kValueNames[i];

    // A second object starts without the saved numbers, so what it holds afterwards can only come
    // from the file.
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
    // The length is given because the text contains a NUL, at which a plain C string would end: 20
    // bytes up to "retu=", then the NUL and 0xff make 22. The section header also lacks its
    // closing bracket.
    WriteFile(SettingsFile(), std::string("\x01\x02[data\nHz=abc\nretu=\0\xff", 22));
    app.SetRegistryKey("VARKO");
    app.LoadSettings();
    // The member is recognised by its address: retu's default is 1, the others' 0.
    for (int* v : RecordMembers(app))
        EXPECT_EQ(*v, v == &app.m_nColumn ? 1 : 0);
    EXPECT_EQ(StoredValues(SettingsFile()).size(), 23u) << "written back whole";
}

// The real start-up: the modal dialog shows the stored values; closing it stores them.
TEST_F(FFTAppTest, DialogShowsTheSettingsAndTheCloseStoresThem) {
    fs::create_directories(SettingsFile().parent_path());
    WriteFile(SettingsFile(), "[data]\nHz=500\ncuthi=250\ncutlow=10\nretu=3\nIDFT=0\n"
                              "ZIKO=1\nZIKO_output1=1\nDFT_output03=1\n");
    bool checked = false;
    // Queued before InitInstance, which blocks in the modal dialog; the timer fires inside that
    // dialog's event loop.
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
        // IDFT=0 must leave control 1021 disabled, while ZIKO=1 enables 1023.
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dlg->m_hWnd, 1021)));
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dlg->m_hWnd, 1023)));
        EXPECT_EQ(dlg->SendDlgItemMessage(1031, BM_GETCHECK), BST_CHECKED);
        EXPECT_EQ(dlg->SendDlgItemMessage(1005, BM_GETCHECK), BST_CHECKED);
        // Entering a sampling frequency also replaces the high cut of 250 by half of it: 48000.9 /
        // 2 = 24000.45. Both are truncated when stored, giving the 48000 and 24000 checked below.
        dlg->SetDlgItemText(1015, "48000.9");
        dlg->SendDlgItemMessage(1002, BM_SETCHECK, BST_CHECKED);
        checked = true;
        // Ends the modal loop, so that InitInstance can return and the stored file can be read.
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
    // The cases straddle the limits: 2147483647.5 still truncates to INT_MAX, whereas 2147483648.0
    // is the first whole number past it and is held there. NaN has no nearest limit and becomes 0.
    const std::pair<double, int> cases[] = {
        {48000.9, 48000},        {-3.7, -3},
        {2147483647.5, INT_MAX}, {2147483648.0, INT_MAX},
        {1e300, INT_MAX},        {-2147483648.9, INT_MIN},
        {-1e300, INT_MIN},       {std::numeric_limits<double>::infinity(), INT_MAX},
        {std::nan(""), 0},
    };
    for (const auto& [value, want] : cases)
        EXPECT_EQ(RecordInt(value), want) << value;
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
    // Polls every 10 ms, so the default 500 tries wait about 5 seconds, and events are processed
    // meanwhile. An empty result means that the file never appeared.
    for (int i = 0; i < tries && !fs::exists(out); ++i) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return fs::exists(out) ? ParseArgvRecord(ReadFile(out)).argv : std::vector<std::string>{};
}

TEST_F(FFTAppTest, HelpOpensTheHelpFileBesideTheProgram) {
    const fs::path out = dir.path() / "argv";
    // Set for good: the opener's thread, which reads the environment, is never joined.
    ::setenv("QUAVIO_ARGV_OUT", out.string().c_str(), 1);
    SetShellOpenerProgram(QUAVIO_ARGV_RECORDER);
    CFFTDlg dlg;
    // Created modeless, so the test keeps control and can send keys itself.
    ASSERT_TRUE(dlg.Create(CFFTDlg::IDD));
    app.m_pMainWnd = &dlg;
    QWidget* window = AfxWindow::FromHandle(dlg.m_hWnd)->Widget();
    // The recorder's own path comes first, as argv[0], followed by the file to open.
    const std::vector<std::string> want = {QUAVIO_ARGV_RECORDER, GetModuleDir().str() + "fft.chm"};

    // Tried first, while no record exists yet. Proving that nothing happens costs the whole wait,
    // hence 50 tries, about half a second.
    QTest::keyClick(window, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_TRUE(OpenerArgs(out, 50).empty()) << "F1 with Shift opens nothing";
    QTest::keyClick(window, Qt::Key_F1);
    EXPECT_EQ(OpenerArgs(out), want);
    // Otherwise the next wait would accept the record left by the F1 key.
    fs::remove(out);
    // The window menu's Help item.
    dlg.SendMessage(WM_SYSCOMMAND, ID_HELP, 0);
    EXPECT_EQ(OpenerArgs(out), want);

    // The dialog is a local and is destroyed before app, which must not keep a pointer to it.
    app.m_pMainWnd = nullptr;
    SetShellOpenerProgram(nullptr);
}

// F10 and the window menu's About reach the application object's command map.
class CAboutSpyApp : public CFFTApp {
public:
    int abouts = 0;
    void OnAboutSpy() { ++abouts; }
    DECLARE_MESSAGE_MAP()
};
// A derived class's map is searched before its base's, so the command reaches the counter and no
// modal about box opens to block the test.
BEGIN_MESSAGE_MAP(CAboutSpyApp, CFFTApp)
ON_COMMAND(ID_APP_ABOUT, OnAboutSpy)
END_MESSAGE_MAP()

TEST(FFTApp, AboutIsRoutedToTheApplication) {
    TempDir dir;
    EnvGuard config("XDG_CONFIG_HOME", dir.str());
    CAboutSpyApp spy;
    spy.m_pszAppName = "quavio_test";
    // Loads the accelerator table through which F10 becomes a command; the check on m_hAccel makes
    // a failed load show up here and not as a missing count.
    spy.InitApp(129);
    ASSERT_NE(spy.m_hAccel, nullptr);
    CFFTDlg dlg;
    ASSERT_TRUE(dlg.Create(CFFTDlg::IDD));
    spy.m_pMainWnd = &dlg;
    QWidget* window = AfxWindow::FromHandle(dlg.m_hWnd)->Widget();
    QTest::keyClick(window, Qt::Key_F10);
    EXPECT_EQ(spy.abouts, 1);
    dlg.SendMessage(WM_SYSCOMMAND, ID_APP_ABOUT, 0);
    // The count may not have changed when SendMessage returns, so events are pumped until it does
    // or the wait runs out.
    PumpUntil([&] { return spy.abouts == 2; }, 2000);
    EXPECT_EQ(spy.abouts, 2);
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
    // Must be set before the key is sent, since the key click blocks while the box is open. The
    // lambda only records what it sees and closes the box; the expectations follow once control is
    // back.
    QTimer::singleShot(200, [&] {
        QWidget* box = QApplication::activeModalWidget();
        shown = box && box != window && box->isVisible();
        mainBlocked = box && box->windowModality() != Qt::NonModal;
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
