// Dialog data exchange: conversions of texts, whole and real numbers, and the failure message.
#include <gtest/gtest.h>

#include "TestUtil.h"

namespace {
class CExchangeDlg : public CDialog {
public:
    CExchangeDlg() : CDialog(102) {}
    CString m_strInput;
    double m_dHz = 0.0;
    int m_nRetu = 1;
    int changes = 0;
    // One function serves both directions: UpdateData(FALSE) moves the members into the controls,
    // and UpdateData(TRUE) reads the controls back into the members.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, 1012, m_strInput);
        DDX_Text(pDX, 1015, m_dHz);
        DDX_Text(pDX, 1024, m_nRetu);
    }
    // Counts notifications, which also arrive when the program itself changes the text. The last
    // test uses this to see whether an exchange wrote to the control.
    void OnChangeHz() { ++changes; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CExchangeDlg, CDialog)
ON_EN_CHANGE(1015, OnChangeHz)
END_MESSAGE_MAP()

struct MessageCatcher {
    std::vector<std::string> texts;
    MessageCatcher() {
        // The handler captures this object, so it must be removed before the object ends.
        // Returning IDOK at once answers the message without a box that would wait for a user.
        AfxSetMessageBoxHandler([this](const char* text, UINT) {
            texts.emplace_back(text);
            return IDOK;
        });
    }
    ~MessageCatcher() { AfxSetMessageBoxHandler(nullptr); }
};
} // namespace

TEST(Ddx, DoublesAreWrittenInTheShortestFormThatReadsBack) {
    const struct {
        double value;
        const char* text;
    } rows[] = {{12.5, "12.5"}, {0.5, "0.5"}, {6.25, "6.25"},  {500.0, "500"},
                {0.1, "0.1"},   {-3.0, "-3"}, {1e20, "1e+20"}, {0.0, "0"}};
    CExchangeDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    for (const auto& r : rows) {
        dlg.m_dHz = r.value;
        dlg.UpdateData(FALSE);
        CString text;
        dlg.GetDlgItemText(1015, text);
        // The shortest form has no padding: 500.0 becomes 500, and 0.1 does not show the digits of
        // its binary approximation.
        EXPECT_EQ(text, r.text);
        // -1 is none of the values in the table, so the next check passes only if the exchange
        // really stored the number it read.
        dlg.m_dHz = -1;
        EXPECT_TRUE(dlg.UpdateData(TRUE));
        EXPECT_EQ(dlg.m_dHz, r.value);
    }
}

TEST(Ddx, TextsAndIntsRoundTrip) {
    CExchangeDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    dlg.m_strInput = "/データ/wave.txt";
    dlg.m_nRetu = -12;
    dlg.UpdateData(FALSE);
    // Replaces the -12 just written, and the blanks around the 7 must be ignored on reading.
    dlg.SetDlgItemText(1024, " 7 ");
    EXPECT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_strInput, "/データ/wave.txt");
    EXPECT_EQ(dlg.m_nRetu, 7);
}

TEST(Ddx, FieldThatDoesNotConvertShowsAMessageAndFails) {
    const struct {
        int id;
        const char* text;
        const char* message;
    } rows[] = {{1015, "1.2.3", "数値を入力してください。"},
                {1015, "3-4", "数値を入力してください。"},
                {1015, "", "数値を入力してください。"},
                {1024, "1.5", "整数を入力してください。"},
                {1024, "99999999999", "整数を入力してください。"},
                {1024, "", "整数を入力してください。"}};
    for (const auto& r : rows) {
        CExchangeDlg dlg;
        ASSERT_TRUE(dlg.Create(102));
        // All fields get valid texts first, so the one changed next is the sole cause of a
        // failure.
        dlg.UpdateData(FALSE);
        dlg.SetDlgItemText(r.id, r.text);
        // Installed just before the call under test, so that it collects the messages of that call
        // alone.
        MessageCatcher catcher;
        EXPECT_FALSE(dlg.UpdateData(TRUE)) << r.text;
        // One bad field must give exactly one message. 99999999999 consists of digits only but
        // does not fit an int, and so gets the whole-number message.
        EXPECT_EQ(catcher.texts, std::vector<std::string>{r.message}) << r.text;
    }
}

TEST(Ddx, ExchangeWritesOnlyControlsWhoseTextDiffers) {
    CExchangeDlg dlg;
    ASSERT_TRUE(dlg.Create(102));
    dlg.changes = 0; // the initial exchange wrote "0"
    dlg.m_dHz = 12.5;
    dlg.UpdateData(FALSE);
    EXPECT_EQ(dlg.changes, 1);
    // The control already shows 12.5, so the second exchange finds nothing to write and no
    // notification follows.
    dlg.UpdateData(FALSE);
    EXPECT_EQ(dlg.changes, 1);
    dlg.SetDlgItemText(1015, "12.50");
    EXPECT_EQ(dlg.changes, 2);
    dlg.UpdateData(TRUE);
    dlg.UpdateData(FALSE); // 12.50 is written back as 12.5
    EXPECT_EQ(dlg.changes, 3);
    CString text;
    dlg.GetDlgItemText(1015, text);
    EXPECT_EQ(text, "12.5");
}
