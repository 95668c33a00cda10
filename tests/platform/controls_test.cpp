// Controls as a user drives them: typed characters through WM_CHAR, checkboxes, buttons.
#include <QCheckBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "TestUtil.h"

namespace {
// An edit that passes only digits and backspace on to its default handling.
class CDigitsEdit : public CEdit {
public:
    // Records each character before the filter decides, so dropped ones can be checked too.
    std::vector<UINT> seen;
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
        seen.push_back(nChar);
        // Character 8 is backspace. Not calling the base class is what drops a character, because
        // the base handler does the actual insertion or deletion.
        if (nChar == 8 || (nChar >= '0' && nChar <= '9'))
            CEdit::OnChar(nChar, nRepCnt, nFlags);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDigitsEdit, CEdit)
ON_WM_CHAR()
END_MESSAGE_MAP()

class CControlsDlg : public CDialog {
public:
    CControlsDlg() : CDialog(102) {}
    CDigitsEdit m_edit;
    CProgressCtrl m_progress;
    std::vector<int> clicked;
    void DoDataExchange(CDataExchange* pDX) override {
        // Ties m_edit to the control already made from the template, so that its messages pass
        // through the message map of CDigitsEdit. Without this, OnChar would not see the typed
        // characters.
        DDX_Control(pDX, 1024, m_edit);
        DDX_Control(pDX, 1044, m_progress);
    }
    void OnCheck() { clicked.push_back(1029); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CControlsDlg, CDialog)
ON_BN_CLICKED(1029, OnCheck)
END_MESSAGE_MAP()
} // namespace

TEST(Controls, DerivedEditFiltersTypedCharacters) {
    CControlsDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    auto* edit = static_cast<QLineEdit*>(WidgetOf(&dlg.m_edit));
    Activate(edit);
    edit->setFocus();
    // The minus and the dot are filtered out, so 12-3.4 leaves 1234.
    QTest::keyClicks(edit, "12-3.4");
    EXPECT_EQ(edit->text(), QStringLiteral("1234"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("123"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier); // arrives as character 22, dropped
    EXPECT_EQ(dlg.m_edit.seen.back(), 22u);
    // The text is unchanged, so the widget's own paste shortcut did not act behind the filter
    // either.
    EXPECT_EQ(edit->text(), QStringLiteral("123"));
    // A character sent by the program goes through the same filter.
    dlg.m_edit.SendMessage(WM_CHAR, 'x');
    dlg.m_edit.SendMessage(WM_CHAR, '9');
    EXPECT_EQ(edit->text(), QStringLiteral("1239"));
}

TEST(Controls, AutoCheckboxTogglesOnClickAndNotifiesItsParent) {
    CControlsDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    ClickThroughWindow(WidgetOf(dlg.GetDlgItem(1029)));
    // The box toggles by itself: OnCheck merely logs the click and sets no state.
    EXPECT_EQ(dlg.IsDlgButtonChecked(1029), BST_CHECKED);
    EXPECT_EQ(dlg.clicked, std::vector<int>{1029});
    dlg.CheckDlgButton(1029, BST_UNCHECKED); // the program's change is not a click
    EXPECT_EQ(dlg.IsDlgButtonChecked(1029), BST_UNCHECKED);
    EXPECT_EQ(dlg.clicked.size(), 1u);
    EXPECT_FALSE(static_cast<QCheckBox*>(WidgetOf(dlg.GetDlgItem(1029)))->isChecked());
}

TEST(Controls, ProgressBarKeepsItsRange) {
    CControlsDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    dlg.UpdateData(TRUE);
    EXPECT_EQ(dlg.m_progress.GetPos(), 0);
    // SetPos answers the previous position, so each result shows what the call before it left
    // behind. -5 is below the range and is stored as 0.
    EXPECT_EQ(dlg.m_progress.SetPos(40), 0);
    EXPECT_EQ(dlg.m_progress.SetPos(-5), 40);
    EXPECT_EQ(dlg.m_progress.GetPos(), 0);
    // The range has to be widened first, as 700 lies above the default upper limit of 100.
    dlg.m_progress.SetRange32(0, 1000);
    dlg.m_progress.SetPos(700);
    EXPECT_EQ(dlg.m_progress.GetPos(), 700);
}

TEST(Controls, DisabledButtonIsNotClicked) {
    CControlsDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    dlg.GetDlgItem(1029)->EnableWindow(FALSE);
    // The click is a real mouse event sent to the window, so the disabled state has to stop it on
    // the way.
    ClickThroughWindow(WidgetOf(dlg.GetDlgItem(1029)));
    EXPECT_TRUE(dlg.clicked.empty());
}
