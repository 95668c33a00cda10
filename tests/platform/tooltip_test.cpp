// Tooltips: the dialog is asked for a tool's text with TTN_NEEDTEXTA through WM_NOTIFY.
#include <QHelpEvent>
#include <QToolTip>
#include <gtest/gtest.h>

#include "TestUtil.h"

namespace {
class CTipDlg : public CDialog {
public:
    CTipDlg() : CDialog(102) {}
    CString m_strTip;
    std::vector<int> asked;
    BOOL OnNeedText(UINT, NMHDR* pNMHDR, LRESULT*) {
        auto* info = reinterpret_cast<TOOLTIPTEXTA*>(pNMHDR);
        if (!(info->uFlags & TTF_IDISHWND))
            return FALSE;
        const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(pNMHDR->idFrom));
        asked.push_back(id);
        GetDlgItem(id)->GetWindowText(m_strTip);
        if (m_strTip.IsEmpty())
            return FALSE;
        info->lpszText = const_cast<char*>(m_strTip.GetString());
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTipDlg, CDialog)
ON_NOTIFY_EX(TTN_NEEDTEXTA, 0, OnNeedText)
END_MESSAGE_MAP()
} // namespace

// The tooltip shows the text as the control shows it: a mnemonic marker "&" is dropped and
// "&&" is one "&", as the tooltip control does without TTS_NOPREFIX.
TEST(ToolTip, HoveringAskTheDialogAndShowsTheText) {
    CTipDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    dlg.EnableToolTips(TRUE);
    dlg.SetDlgItemText(1002, "A&&B");
    struct Case {
        int id;
        QString shown;
    };
    for (const Case& c : {Case{1013, QStringLiteral("実行(C)")}, Case{1002, "A&B"}}) {
        QWidget* button = WidgetOf(dlg.GetDlgItem(c.id));
        QHelpEvent hover(QEvent::ToolTip, QPoint(3, 3), button->mapToGlobal(QPoint(3, 3)));
        QApplication::sendEvent(button, &hover);
        EXPECT_EQ(dlg.asked.back(), c.id);
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), c.shown);
        QToolTip::hideText();
    }
}

TEST(ToolTip, NoToolTipsUnlessEnabled) {
    CTipDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    QWidget* button = WidgetOf(dlg.GetDlgItem(1013));
    QHelpEvent hover(QEvent::ToolTip, QPoint(3, 3), button->mapToGlobal(QPoint(3, 3)));
    QApplication::sendEvent(button, &hover);
    EXPECT_TRUE(dlg.asked.empty());
}
