// The application object: accelerators through ProcessMessageFilter, F1, the profile functions.
#include <gtest/gtest.h>

#include "TestUtil.h"

namespace {
// Checks how key presses become application commands, and how settings and the accelerator table
// read back. CAccelApp tries its table on a message before the base filter sees it, and its
// message map turns the resulting commands into counters that the first test compares.
class CAccelApp : public CWinApp {
public:
    HACCEL m_hAccel = nullptr;
    int help = 0, about = 0;
    BOOL ProcessMessageFilter(int code, LPMSG lpMsg) override {
        if (m_hAccel && m_pMainWnd && TranslateAccelerator(m_pMainWnd->m_hWnd, m_hAccel, lpMsg))
            return TRUE;
        return CWinApp::ProcessMessageFilter(code, lpMsg);
    }
    void OnHelp() { ++help; }
    void OnAbout() { ++about; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CAccelApp, CWinApp)
ON_COMMAND(ID_HELP, OnHelp)
ON_COMMAND(ID_APP_ABOUT, OnAbout)
END_MESSAGE_MAP()
} // namespace

TEST(WinApp, F10AcceleratorAndF1ReachTheApplication) {
    CAccelApp app;
    app.m_hAccel = LoadAccelerators(AfxGetInstanceHandle(), MAKEINTRESOURCE(129));
    ASSERT_NE(app.m_hAccel, nullptr);
    CDialog dlg(102);
    ASSERT_TRUE(dlg.Create(102));
    app.m_pMainWnd = &dlg;
    QWidget* edit = WidgetOf(dlg.GetDlgItem(1012));
    QTest::keyClick(edit, Qt::Key_F10);
    EXPECT_EQ(app.about, 1);
    QTest::keyClick(edit, Qt::Key_F10, Qt::ShiftModifier); // not in the table
    EXPECT_EQ(app.about, 1);
    QTest::keyClick(edit, Qt::Key_F1);
    EXPECT_EQ(app.help, 1);
    for (auto mod : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier})
        QTest::keyClick(edit, Qt::Key_F1, mod);
    EXPECT_EQ(app.help, 1);
    // The dialog was declared after app and is destroyed before it, so the pointer is cleared
    // while its target still exists.
    app.m_pMainWnd = nullptr;
}

TEST(WinApp, ProfileFunctionsUseTheStore) {
    qputenv("XDG_CONFIG_HOME", QByteArray(QUAVIO_BINARY_DIR "/profile_test"));
    CWinApp app("quavio_test");
    app.SetRegistryKey("QUAVIO_TEST");
    // The entry must be absent here for the default 77 to come back; after the write, the same
    // call ignores that default.
    EXPECT_EQ(app.GetProfileInt("data", "Hz", 77), 77u);
    EXPECT_TRUE(app.WriteProfileInt("data", "Hz", 500));
    EXPECT_EQ(app.GetProfileInt("data", "Hz", 77), 500u);
}

TEST(WinApp, AcceleratorTableIsTheResource) {
    const AfxAccelTable* t = AfxFindAcceleratorTable(129);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->count, 1);
    EXPECT_EQ(t->entries[0].key, VK_F10);
    EXPECT_EQ(t->entries[0].cmd, ID_APP_ABOUT);
    // The exact match leaves no room for a Shift, Control or Alt flag, in keeping with Shift+F10
    // being ignored above.
    EXPECT_EQ(t->entries[0].fVirt, FVIRTKEY | FNOINVERT);
}
