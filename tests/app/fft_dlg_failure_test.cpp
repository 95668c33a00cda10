// The dialog after a run that failed on a file: the status line keeps its text, and its
// tooltip names the file and the system's reason.
#include <gtest/gtest.h>

#include "DialogHarness.h"

using namespace quavio::test;

namespace {

class FailedRunTest : public DialogTest {
protected:
    void SetUp() override {
        WriteColumn(input, Tone(512, 1.0, 1.0, 9, 0.3, 70));
        ASSERT_TRUE(dlg.Create(CFFTDlg::IDD));
        dlg.Window()->show();
        DropFilesOn(dlg.Window(), {QString::fromStdString(input.string())});
        Type(dlg.W(1015), "512");
    }
    // The text the dialog gives the tooltip of control id ("" for none).
    std::string ToolTip(int id) {
        TOOLTIPTEXTA info;
        info.hdr.hwndFrom = nullptr;
        info.hdr.idFrom = reinterpret_cast<UINT_PTR>(::GetDlgItem(dlg.m_hWnd, id));
        info.hdr.code = TTN_NEEDTEXTA;
        info.uFlags = TTF_IDISHWND;
        info.lpszText = info.szText;
        ::SendMessage(dlg.m_hWnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
        return info.lpszText ? info.lpszText : "";
    }
    void Run() {
        Click(dlg.W(1013));
        ASSERT_TRUE(WaitForRun(dlg));
        Pump();
    }
    CRecordingDlg dlg;
};

TEST_F(FailedRunTest, TheStatusTooltipNamesTheFileAndTheReason) {
    const std::string missing = (dir.path() / "no" / "such" / "t_FFT.d").string();
    Type(dlg.W(1019), QString::fromStdString(missing));
    Run();
    const std::string status = "FFTデータ書き込み中にエラーが発生したので計算を止めます";
    EXPECT_EQ(dlg.Text(1014), status) << "the status text stays as it is";
    EXPECT_EQ(ToolTip(1014), status + "\n" + missing + ": No such file or directory");
    EXPECT_EQ(ToolTip(1012), input.string()) << "other tools show their own text";
    EXPECT_FALSE(dlg.W(1014)->testAttribute(Qt::WA_TransparentForMouseEvents))
        << "the pointer reaches the status line, so its tooltip can show";

    // A run that ends normally has the plain tooltip again, and the derived names stand.
    DropFilesOn(dlg.Window(), {QString::fromStdString(input.string())});
    EXPECT_EQ(dlg.Text(1019), (dir.path() / "wave_FFT.d").string());
    Run();
    EXPECT_EQ(dlg.Text(1014), "正常終了");
    EXPECT_EQ(ToolTip(1014), "正常終了");
}

// A file of another layout: the status keeps its text, no box appears, the line below it and
// the tooltip say what was found and where, and the window menu's command reads the file.
TEST_F(FailedRunTest, AFileOfAnotherLayoutIsExplainedAndReadByTheWindowMenusCommand) {
    const fs::path csv = dir.path() / "pandas.csv";
    fs::copy_file(fs::path(QUAVIO_SOURCE_DIR) / "tests/data/input/pandas.csv", csv);
    DropFilesOn(dlg.Window(), {QString::fromStdString(csv.string())});
    Type(dlg.W(1024), "3");
    Run();
    EXPECT_EQ(dlg.Text(1014), RunResultText(RunResult::BadFile));
    EXPECT_EQ(ShownBox(), nullptr) << "no message box at a failure";
    EXPECT_EQ(dlg.Text(1046).rfind(LinedText(1, ""), 0), 0u) << dlg.Text(1046);
    EXPECT_NE(dlg.Text(1046).find("\",\""), std::string::npos) << "the separator it found";
    const std::vector<std::string> tip = Lines(ToolTip(1014));
    ASSERT_EQ(tip.size(), 4u) << ToolTip(1014);
    EXPECT_EQ(tip[0], RunResultText(RunResult::BadFile));
    EXPECT_EQ(tip[1].rfind("pandas.csv:1: \",time,value\"", 0), 0u) << tip[1];
    EXPECT_EQ(ToolTip(1046), ToolTip(1014)) << "the line below has the same tooltip";
    EXPECT_FALSE(fs::exists(dir.path() / "pandas_FFT.d"));

    dlg.SendMessage(WM_SYSCOMMAND, IDM_AUTO_EXECUTE, 0);
    ASSERT_TRUE(WaitForRun(dlg));
    Pump();
    EXPECT_EQ(dlg.Text(1014), RunResultText(RunResult::Normal));
    EXPECT_EQ(ReadTable(dir.path() / "pandas_FFT.d").rows.size(), 4u) << "8 of the 10 lines";
    EXPECT_FALSE(dlg.Text(1046).empty()) << "the lines left out are told";

    // A file the strict rules read says nothing more, as before.
    DropFilesOn(dlg.Window(), {QString::fromStdString(input.string())});
    Type(dlg.W(1024), "1");
    Run();
    EXPECT_EQ(dlg.Text(1014), RunResultText(RunResult::Normal));
    EXPECT_EQ(dlg.Text(1046), "");
    EXPECT_EQ(ToolTip(1014), RunResultText(RunResult::Normal));
}

} // namespace
