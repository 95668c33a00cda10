// Message maps: derived entries first, chaining to the base, reflection, command routing.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "TestUtil.h"

namespace {
// Exercises message dispatch on dialogs created from template 102. Clicks, typing, focus changes
// and sent messages enter through a dialog or its controls, and the handlers that get chosen
// append to this shared log, to a list or to a counter, which the tests then compare with the
// expected route. The log outlives a test, so the tests that compare it clear it first.
std::vector<std::string> g_log;

class CBaseDlg : public CDialog {
public:
    CBaseDlg() : CDialog(102) {}
    void OnBaseExecute() { g_log.push_back("base:1013"); }
    void OnBaseStop() { g_log.push_back("base:1035"); }
    // Logs both parameters and returns a fixed 7, so one SendMessage call checks the arguments on
    // the way in and the result on the way out.
    LRESULT OnPrivate(WPARAM w, LPARAM l) {
        g_log.push_back("base:private:" + std::to_string(w) + ":" + std::to_string(l));
        return 7;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CBaseDlg, CDialog)
ON_BN_CLICKED(1013, OnBaseExecute)
ON_BN_CLICKED(1035, OnBaseStop)
ON_MESSAGE(WM_USER + 1000, OnPrivate)
END_MESSAGE_MAP()

class CDerivedDlg : public CBaseDlg {
public:
    void OnExecute() { g_log.push_back("derived:1013"); }
    // Reads the control during the notification, so the log proves that the new text is already in
    // place when the handler runs.
    void OnChangeHz() {
        CString t;
        GetDlgItemText(1015, t);
        g_log.push_back("derived:EN_CHANGE:" + t.str());
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDerivedDlg, CBaseDlg)
ON_BN_CLICKED(1013, OnExecute)
ON_EN_CHANGE(1015, OnChangeHz)
END_MESSAGE_MAP()

// An edit that consumes its own focus notification, as the numeric boxes do.
class CFocusEdit : public CEdit {
public:
    int focused = 0;
    // Returns void, which under ON_CONTROL_REFLECT means the notification is handled here and the
    // parent's own entry for it is not run.
    void OnSetFocusReflect() { ++focused; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CFocusEdit, CEdit)
ON_CONTROL_REFLECT(EN_SETFOCUS, OnSetFocusReflect)
END_MESSAGE_MAP()

class CFocusDlg : public CDialog {
public:
    CFocusDlg() : CDialog(102) {}
    CFocusEdit m_edit;
    // Identifiers whose focus notification got as far as the dialog, in order of arrival.
    std::vector<int> parentFocus;
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 1015, m_edit); }
    void OnFocus1015() { parentFocus.push_back(1015); }
    void OnFocus1024() { parentFocus.push_back(1024); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CFocusDlg, CDialog)
ON_EN_SETFOCUS(1015, OnFocus1015)
ON_EN_SETFOCUS(1024, OnFocus1024)
END_MESSAGE_MAP()

class CTestApp : public CWinApp {
public:
    int help = 0, about = 0;
    void OnHelp() { ++help; }
    void OnAbout() { ++about; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
ON_COMMAND(ID_HELP, OnHelp)
ON_COMMAND(ID_APP_ABOUT, OnAbout)
END_MESSAGE_MAP()
} // namespace

TEST(MessageMap, DerivedEntryWinsAndBaseEntriesAreReached) {
    g_log.clear();
    CDerivedDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    ClickThroughWindow(WidgetOf(dlg.GetDlgItem(1013)));
    // The button is created disabled and would ignore the click.
    dlg.GetDlgItem(1035)->EnableWindow(TRUE);
    ClickThroughWindow(WidgetOf(dlg.GetDlgItem(1035)));
    EXPECT_EQ(dlg.SendMessage(WM_USER + 1000, 3, 4), 7);
    const std::vector<std::string> expected = {"derived:1013", "base:1035", "base:private:3:4"};
    EXPECT_EQ(g_log, expected);
}

TEST(MessageMap, EditChangeComesFromTypingAndFromSetWindowText) {
    g_log.clear();
    CDerivedDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    QWidget* edit = WidgetOf(dlg.GetDlgItem(1015));
    edit->setFocus();
    QTest::keyClicks(edit, "12");
    // Replacing the whole text gives one notification with the final text, while the two typed
    // characters give one each.
    dlg.SetDlgItemText(1015, "500");
    const std::vector<std::string> expected = {"derived:EN_CHANGE:1", "derived:EN_CHANGE:12",
                                               "derived:EN_CHANGE:500"};
    EXPECT_EQ(g_log, expected);
}

TEST(MessageMap, ReflectedNotificationIsConsumedByTheControl) {
    CFocusDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    dlg.UpdateData(TRUE); // attaches m_edit
    Activate(WidgetOf(&dlg));
    WidgetOf(dlg.GetDlgItem(1015))->setFocus();
    // This control has no reflecting class, so its notification shows that the dialog's map does
    // work and that 1015 is missing because the edit consumed it.
    WidgetOf(dlg.GetDlgItem(1024))->setFocus();
    QApplication::processEvents();
    EXPECT_GE(dlg.m_edit.focused, 1);
    EXPECT_EQ(dlg.parentFocus, std::vector<int>{1024});
}

TEST(MessageMap, UnhandledCommandsGoToTheApplication) {
    // Nothing passes this object to the dialog: constructing a CWinApp makes it the current
    // application, where command routing looks last.
    CTestApp app;
    CDerivedDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    dlg.SendMessage(WM_COMMAND, ID_HELP, 0);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(ID_APP_ABOUT, 1), 0); // from an accelerator
    EXPECT_EQ(app.help, 1);
    EXPECT_EQ(app.about, 1);
}

TEST(Wnd, ControlsAreFoundByIdentifierAndTextRoundTrips) {
    CDerivedDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    CWnd* status = dlg.GetDlgItem(1014);
    ASSERT_NE(status, nullptr);
    CString text;
    status->GetWindowText(text);
    EXPECT_EQ(text, "プログラムは実行していません");
    status->SetWindowText("正常終了");
    dlg.GetDlgItemText(1014, text);
    EXPECT_EQ(text, "正常終了");
    EXPECT_EQ(status->GetDlgCtrlID(), 1014);
    EXPECT_EQ(dlg.GetDlgItem(4242), nullptr);
    EXPECT_FALSE(dlg.GetDlgItem(1035)->IsWindowEnabled()); // created disabled
    dlg.GetDlgItem(1035)->EnableWindow(TRUE);
    EXPECT_TRUE(dlg.GetDlgItem(1035)->IsWindowEnabled());
}

TEST(Wnd, ControlObjectGoingAwayLeavesTheWindowUsable) {
    CDerivedDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    {
        // The inner block destroys the CButton while the dialog lives on. The state is then read
        // by message, without the object, so it has to belong to the window.
        CButton check;
        check.SubclassDlgItem(1002, &dlg);
        check.SetCheck(BST_CHECKED);
    }
    EXPECT_EQ(dlg.SendDlgItemMessage(1002, BM_GETCHECK), BST_CHECKED);
}
