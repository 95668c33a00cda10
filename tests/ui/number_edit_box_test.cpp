// Numeric edit boxes: keystrokes typed as a user types them, the input method at each focus.
#include <QClipboard>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "BaseDialog.h"
#include "NumberEditBox.h"
#include "ToolkitTestUtil.h"

namespace {
constexpr int kFreq = 1015;   // a real-number box
constexpr int kColumn = 1024; // an integer box
constexpr int kPlain = 1012;  // an ordinary edit box

class CNumberDlg : public CBaseDialog {
public:
    CNumberDlg() : CBaseDialog(102, nullptr, TRUE, FALSE) {}
    CNumberDoubleEditBox m_freq;
    CNumberEditBox m_column;
    int freqFocus = 0, columnFocus = 0, plainFocus = 0, freqChanges = 0;

    void DoDataExchange(CDataExchange* pDX) override {
        CBaseDialog::DoDataExchange(pDX);
        DDX_Control(pDX, kFreq, m_freq);
        DDX_Control(pDX, kColumn, m_column);
    }
    void OnFreqFocus() { ++freqFocus; }
    void OnColumnFocus() { ++columnFocus; }
    void OnPlainFocus() { ++plainFocus; }
    void OnFreqChange() { ++freqChanges; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CNumberDlg, CBaseDialog)
ON_EN_SETFOCUS(kFreq, OnFreqFocus)
ON_EN_SETFOCUS(kColumn, OnColumnFocus)
ON_EN_SETFOCUS(kPlain, OnPlainFocus)
ON_EN_CHANGE(kFreq, OnFreqChange)
END_MESSAGE_MAP()

QLineEdit* EditOf(CWnd& dlg, int id) {
    return qobject_cast<QLineEdit*>(WidgetOf(dlg.GetDlgItem(id)));
}

// Types the keys one at a time into the focused box, as the keyboard delivers them.
void Type(QLineEdit* edit, const std::vector<Qt::Key>& keys) {
    Activate(edit);
    edit->setFocus();
    for (Qt::Key k : keys)
        QTest::keyClick(edit, k);
}

CString TextOf(CWnd& dlg, int id) {
    CString s;
    dlg.GetDlgItemText(id, s);
    return s;
}
} // namespace

TEST(NumberEditBox, KeystrokesOfTheTwoKindsOfBox) {
    struct Case {
        int id;
        std::vector<Qt::Key> keys;
        const char* text;
    };
    const Case cases[] = {
        {kColumn,
         {Qt::Key_1, Qt::Key_2, Qt::Key_Minus, Qt::Key_3, Qt::Key_Period, Qt::Key_4},
         "1234"},
        {kFreq,
         {Qt::Key_Minus, Qt::Key_1, Qt::Key_Period, Qt::Key_5, Qt::Key_E, Qt::Key_3},
         "-1.53"},
        // Where a sign or a point stands is not the filter's business.
        {kFreq, {Qt::Key_1, Qt::Key_Period, Qt::Key_2, Qt::Key_Period, Qt::Key_3}, "1.2.3"},
        {kFreq, {Qt::Key_3, Qt::Key_Minus, Qt::Key_4}, "3-4"},
        // Exponents cannot be typed: neither e, E nor the plus sign.
        {kFreq,
         {Qt::Key_1, Qt::Key_E, Qt::Key_Plus, Qt::Key_2, Qt::Key_Space, Qt::Key_Comma},
         "12"},
        {kColumn, {Qt::Key_A, Qt::Key_0, Qt::Key_Plus, Qt::Key_9, Qt::Key_Space}, "09"},
        // Backspace passes in both boxes.
        {kColumn, {Qt::Key_4, Qt::Key_2, Qt::Key_Backspace, Qt::Key_7}, "47"},
        {kFreq, {Qt::Key_4, Qt::Key_Period, Qt::Key_Backspace, Qt::Key_5}, "45"},
    };
    for (const Case& c : cases) {
        CNumberDlg dlg;
        ASSERT_TRUE(dlg.Create(102));
        Type(EditOf(dlg, c.id), c.keys);
        EXPECT_EQ(TextOf(dlg, c.id), c.text) << "box " << c.id << ", expected " << c.text;
    }
}

TEST(NumberEditBox, ShiftedCharactersAreFilteredByTheirCharacter) {
    CNumberDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    QLineEdit* freq = EditOf(dlg, kFreq);
    Activate(freq);
    freq->setFocus();
    // Shift+E is 'E', Shift+= is '+' on a US keyboard: the character decides, not the key.
    QTest::keyClick(freq, 'E', Qt::ShiftModifier);
    QTest::keyClicks(freq, "+7%-");
    EXPECT_EQ(TextOf(dlg, kFreq), "7-");
}

TEST(NumberEditBox, ControlCharactersAreDroppedClipboardShortcutsIncluded) {
    CNumberDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    QLineEdit* column = EditOf(dlg, kColumn);
    Type(column, {Qt::Key_1, Qt::Key_2});
    QApplication::clipboard()->setText("999");
    column->selectAll();
    QTest::keyClick(column, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(column, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(column, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(TextOf(dlg, kColumn), "12");
    EXPECT_EQ(QApplication::clipboard()->text(), "999");

    // Every code below 32 other than backspace and tab is dropped; tab and backspace pass.
    for (UINT ch = 0; ch < 32; ++ch) {
        EXPECT_EQ(IsNumberEditChar(ch), ch == 8 || ch == 9) << ch;
        EXPECT_EQ(IsNumberDoubleEditChar(ch), ch == 8 || ch == 9) << ch;
    }
}

TEST(NumberEditBox, FiltersAcceptExactlyTheListedCharacters) {
    for (UINT ch = 0; ch < 0x3000; ++ch) {
        const bool digit = ch >= 48 && ch <= 57;
        EXPECT_EQ(IsNumberEditChar(ch), digit || ch == 8 || ch == 9) << ch;
        EXPECT_EQ(IsNumberDoubleEditChar(ch), digit || ch == 8 || ch == 9 || ch == 45 || ch == 46)
            << ch;
    }
}

TEST(NumberEditBox, FocusClosesTheInputMethodAndTheParentIsNotTold) {
    CNumberDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    QLineEdit* freq = EditOf(dlg, kFreq);
    QLineEdit* column = EditOf(dlg, kColumn);
    QLineEdit* plain = EditOf(dlg, kPlain);
    Activate(freq);

    // The user opened the input method in the box; the next focus closes it again.
    for (int round = 0; round < 2; ++round) {
        for (QLineEdit* box : {freq, column}) {
            HWND h = dlg.GetDlgItem(box == freq ? kFreq : kColumn)->m_hWnd;
            HIMC imc = ImmGetContext(h);
            ImmSetOpenStatus(imc, TRUE);
            ImmReleaseContext(h, imc);
            plain->setFocus();
            Pump();
            box->setFocus();
            Pump();
            imc = ImmGetContext(h);
            EXPECT_FALSE(ImmGetOpenStatus(imc)) << "round " << round;
            ImmReleaseContext(h, imc);
            EXPECT_FALSE(box->testAttribute(Qt::WA_InputMethodEnabled));
        }
    }
    EXPECT_EQ(dlg.freqFocus, 0);
    EXPECT_EQ(dlg.columnFocus, 0);
    // An ordinary edit box still tells its parent.
    EXPECT_GE(dlg.plainFocus, 4);
    // Other notifications reach the parent as usual.
    QTest::keyClick(freq, Qt::Key_5);
    EXPECT_EQ(dlg.freqChanges, 1);
}

TEST(NumberEditBox, ValuesMoveThroughTheDialogsExchange) {
    struct CValueDlg : CNumberDlg {
        double m_dFreq = 1000;
        int m_nColumn = 2;
        void DoDataExchange(CDataExchange* pDX) override {
            CNumberDlg::DoDataExchange(pDX);
            DDX_Text(pDX, kFreq, m_dFreq);
            DDX_Text(pDX, kColumn, m_nColumn);
        }
    } dlg;
    ASSERT_TRUE(dlg.Create(102));
    EXPECT_EQ(TextOf(dlg, kFreq), "1000");
    EXPECT_EQ(TextOf(dlg, kColumn), "2");
    QLineEdit* freq = EditOf(dlg, kFreq);
    freq->clear();
    Type(freq, {Qt::Key_4, Qt::Key_4, Qt::Key_1, Qt::Key_Period, Qt::Key_5});
    EXPECT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_dFreq, 441.5);
}
