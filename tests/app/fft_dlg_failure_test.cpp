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

    // A run that ends normally has the plain tooltip again, and the derived names stand.
    DropFilesOn(dlg.Window(), {QString::fromStdString(input.string())});
    EXPECT_EQ(dlg.Text(1019), (dir.path() / "wave_FFT.d").string());
    Run();
    EXPECT_EQ(dlg.Text(1014), "正常終了");
    EXPECT_EQ(ToolTip(1014), "正常終了");
}

} // namespace
