// The main dialog driven as a user drives it: a complete run from a dropped file, the typing of
// the sampling frequency, the enabling rules, the file dialogs, Stop and its question, a second
// Execute, a close during a run, and fields edited while a run goes on.
#include <QProgressBar>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "DialogHarness.h"
#include "FileDialog.h"

using namespace quavio::test;

namespace {

constexpr int kAllSpectrum[] = {1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1025};
constexpr int kIfftSection[] = {1021, 1016, 1000, 1026, 1027, 1028, 1020,
                                1039, 1037, 1038, 1001, 1034, 1036, 1043};
constexpr int kZikoSection[] = {1023, 1030, 1031, 1032, 1022, 1040, 1041, 1042};

// Ticks every column and both optional stages by clicking them.
void TickEverything(CRecordingDlg& dlg) {
    for (int id : kAllSpectrum)
        Click(dlg.W(id));
    Click(dlg.W(1029));
    for (int id : {1026, 1027, 1028})
        Click(dlg.W(id));
    Click(dlg.W(1033));
    for (int id : {1030, 1031, 1032})
        Click(dlg.W(id));
}

class FFTDlgTest : public DialogTest {
protected:
    void SetUp() override {
        std::vector<std::vector<double>> rows;
        const std::vector<double> a = Tone(4096, 1.5, 2.0, 100, 0.5, 700);
        for (int i = 0; i < 4096; ++i)
            rows.push_back({i / 1000.0, a[i]});
        WriteColumns(input, rows);
        ASSERT_TRUE(dlg.Create(CFFTDlg::IDD));
        dlg.Window()->show();
    }
    // Drops the input, chooses column 2 and 1000 Hz, ticks everything.
    void SetUpRun() {
        DropFilesOn(dlg.Window(), {QString::fromStdString(input.string())});
        Type(dlg.W(1024), "2");
        Type(dlg.W(1015), "1000");
        TickEverything(dlg);
    }
    CRecordingDlg dlg;
};

TEST_F(FFTDlgTest, UserRunWritesTheTablesTheBatchWrites) {
    EXPECT_EQ(dlg.Text(1014), "プログラムは実行していません");
    SetUpRun();
    const std::string base = (dir.path() / "wave").string();
    EXPECT_EQ(dlg.Text(1012), input.string());
    EXPECT_EQ(dlg.Text(1019), base + "_FFT.d");
    EXPECT_EQ(dlg.Text(1021), base + "_IFFT.d");
    EXPECT_EQ(dlg.Text(1023), base + "_FZIKO.d");
    EXPECT_EQ(dlg.Text(1016), "500") << "half the sampling frequency";
    EXPECT_EQ(dlg.Text(1000), "0");
    Click(dlg.W(1013));
    EXPECT_FALSE(dlg.W(1013)->isEnabled()) << "Execute is disabled at once";
    ASSERT_TRUE(WaitForRun(dlg));
    EXPECT_EQ(dlg.GetRunResult(), RunResult::Normal);
    EXPECT_EQ(dlg.Statuses(), kCompleteRun);
    EXPECT_EQ(dlg.Text(1014), "正常終了");
    EXPECT_TRUE(dlg.W(1013)->isEnabled());
    EXPECT_FALSE(dlg.W(1035)->isEnabled());
    EXPECT_EQ(dlg.SendDlgItemMessage(1044, PBM_GETPOS), 100);

    // The batch program with the same settings writes the same bytes.
    const fs::path b = dir.path() / "batch";
    fs::create_directory(b);
    std::string err;
    ASSERT_EQ(RunBatchExe({"--column", "2", "--hz", "1000", "--ifft", "--ziko", "--fft-out",
                           (b / "FFT.d").string(), "--ifft-out", (b / "IFFT.d").string(),
                           "--ziko-out", (b / "ZIKO.d").string(), input.string()},
                          &err),
              0)
        << err;
    EXPECT_EQ(Lines(err).back(), "正常終了");
    for (auto [mine, theirs] : {std::pair{"_FFT.d", "FFT.d"}, std::pair{"_IFFT.d", "IFFT.d"},
                                std::pair{"_FZIKO.d", "ZIKO.d"}}) {
        const std::string dialogTable = ReadFile(base + mine);
        EXPECT_FALSE(dialogTable.empty());
        EXPECT_TRUE(dialogTable == ReadFile(b / theirs)) << mine << " differs from the batch's";
    }
    EXPECT_EQ(ReadTable(base + "_FFT.d").rows.size(), 2048u);
    EXPECT_EQ(ReadTable(base + "_FZIKO.d").rows.size(), 2049u);
}

TEST_F(FFTDlgTest, TypingTheSamplingFrequency) {
    QWidget* hz = dlg.W(1015);
    struct Step {
        char key;
        double member;
        const char *shown, *high;
    };
    const Step steps[] = {{'1', 1, "1", "0.5"},
                          {'2', 12, "12", "6"},
                          {'.', 12, "12.", "6"},
                          {'5', 12.5, "12.5", "6.25"},
                          {'0', 12.5, "12.50", "6.25"}};
    qobject_cast<QLineEdit*>(hz)->selectAll();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        QTest::keyClick(hz, s.key);
        EXPECT_EQ(dlg.m_dHz, s.member);
        EXPECT_EQ(dlg.Text(1015), s.shown);
        EXPECT_EQ(dlg.Text(1016), s.high);
    }
}

TEST_F(FFTDlgTest, NumbersBeingTypedAreLeftAlone) {
    struct Case {
        const char* typed;
        const char* shown; // the text of 1015 afterwards
        double member;
        const char* high;
    };
    const Case cases[] = {
        {"-", "-", 0, "0"},         {"-0", "-0", 0, "0"},
        {".5", "0.5", 0.5, "0.25"},                         // rewritten at once
        {"-05", "-5", -5, "-2.5"},  {"2.0", "2.0", 2, "1"}, // "2." leaves 2, "2.0" is left alone
        {"abc7", "7", 7, "3.5"},                            // the edit takes digits only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dlg.m_dHz = 0;
        dlg.m_dCutHigh = 0;
        dlg.UpdateData(FALSE);
        Type(dlg.W(1015), c.typed);
        EXPECT_EQ(dlg.Text(1015), c.shown);
        EXPECT_EQ(dlg.m_dHz, c.member);
        EXPECT_EQ(dlg.Text(1016), c.high);
    }
}

TEST_F(FFTDlgTest, StagesEnableTheirSections) {
    // Nothing stored: both optional sections start disabled.
    for (int id : kIfftSection)
        EXPECT_FALSE(dlg.W(id)->isEnabled()) << id;
    for (int id : kZikoSection)
        EXPECT_FALSE(dlg.W(id)->isEnabled()) << id;
    Click(dlg.W(1029));
    for (int id : kIfftSection)
        EXPECT_TRUE(dlg.W(id)->isEnabled()) << id;
    for (int id : kZikoSection)
        EXPECT_FALSE(dlg.W(id)->isEnabled()) << "the autocorrelation section stays " << id;
    Click(dlg.W(1033));
    for (int id : kZikoSection)
        EXPECT_TRUE(dlg.W(id)->isEnabled()) << id;
    Click(dlg.W(1029));
    for (int id : kIfftSection)
        EXPECT_FALSE(dlg.W(id)->isEnabled()) << id;
    for (int id : kZikoSection)
        EXPECT_TRUE(dlg.W(id)->isEnabled()) << id;
    EXPECT_TRUE(dlg.W(1029)->isEnabled());
}

TEST_F(FFTDlgTest, BrowseDialogsProposeNamesAndTakeTheChoice) {
    struct Seen {
        bool open;
        std::string title, filter, initial;
    } seen;
    std::string choice;
    int answer = IDOK;
    CFileDialog::SetChooser([&](const CFileDialog& d, CString& path) {
        seen = {d.m_bOpenFileDialog != FALSE, d.m_ofn.lpstrTitle ? d.m_ofn.lpstrTitle : "",
                d.m_strFilter.str(), d.m_strFileName.str()};
        EXPECT_EQ(d.m_ofn.Flags & (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT),
                  static_cast<DWORD>(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
        EXPECT_TRUE(d.m_strDefExt.IsEmpty());
        path = choice.c_str();
        return answer;
    });
    struct Case {
        int button, edit;
        bool open;
        const char *title, *filter, *initial;
    };
    const Case cases[] = {
        {1017, 1012, true, "入力データファイル名", "入力データファイル(*.*)|*.*|", ""},
        {1018, 1019, false, "DFT出力ファイル名", "DFT出力ファイル(*.*)|*.*|",
         "C:\\data\\wave_FFT.d"},
        {1020, 1021, false, "IDFT出力出力ファイル名", "IDFT出力ファイル(*.*)|*.*|",
         "C:\\data\\wave_IFFT.d"},
        {1022, 1023, false, "自己相関関数出力出力ファイル名", "自己相関関数出力ファイル(*.*)|*.*|",
         "C:\\data\\wave_ZIKO.d"},
    };
    Click(dlg.W(1029));
    Click(dlg.W(1033));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        dlg.m_strInput = "C:\\data\\wave.txt";
        dlg.m_strFFT = dlg.m_strIFFT = dlg.m_strZIKO = "";
        dlg.UpdateData(FALSE);
        choice = "/chosen/" + std::to_string(c.edit);
        answer = IDCANCEL;
        Click(dlg.W(c.button));
        EXPECT_EQ(seen.open, c.open);
        EXPECT_EQ(seen.title, c.title);
        EXPECT_EQ(seen.filter, c.filter);
        EXPECT_EQ(seen.initial, c.initial);
        EXPECT_EQ(dlg.Text(c.edit), c.edit == 1012 ? "C:\\data\\wave.txt" : "")
            << "a cancelled dialog changes nothing";
        answer = IDOK;
        Click(dlg.W(c.button));
        EXPECT_EQ(dlg.Text(c.edit), choice);
        if (c.edit != 1012) {
            // With a path set, the dialog proposes it.
            Click(dlg.W(c.button));
            EXPECT_EQ(seen.initial, choice);
        }
    }
    CFileDialog::SetChooser(nullptr);
}

TEST_F(FFTDlgTest, DroppedFileNamesTheTables) {
    struct Case {
        QString dropped;
        std::string base;
    };
    const Case cases[] = {
        {"/data/wave.txt", "/data/wave"},
        {"/data.d/wave", "/data.d/wave"},
        {"/データ/波形.dat", "/データ/波形"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        DropFilesOn(dlg.Window(), {c.dropped});
        EXPECT_EQ(dlg.Text(1012), c.dropped.toStdString());
        EXPECT_EQ(dlg.Text(1019), c.base + "_FFT.d");
        EXPECT_EQ(dlg.Text(1021), c.base + "_IFFT.d");
        EXPECT_EQ(dlg.Text(1023), c.base + "_FZIKO.d");
    }
    // Of several files the last one decides.
    DropFilesOn(dlg.Window(), {"/a/one.txt", "/b/two.txt"});
    EXPECT_EQ(dlg.Text(1012), "/b/two.txt");
    EXPECT_EQ(dlg.Text(1019), "/b/two_FFT.d");
}

// ---- Run control --------------------------------------------------------------------------
TEST_F(FFTDlgTest, StopAnsweredYesEndsTheSpectrumTableAfterItsLastCompleteRow) {
    SetUpRun();
    dlg.HoldAt("FFT出力中", 40);
    Click(dlg.W(1013));
    ASSERT_TRUE(PumpUntil([&] { return dlg.Held(); }));
    EXPECT_FALSE(dlg.W(1013)->isEnabled());
    EXPECT_TRUE(dlg.W(1035)->isEnabled());
    Click(dlg.W(1035));
    dlg.Go();
    QMessageBox* box = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (box = ShownBox()) != nullptr; }));
    EXPECT_EQ(box->text().toStdString(), "停止しますか？");
    EXPECT_TRUE(dlg.W(1035)->isEnabled()) << "Stop stays usable while the question is up";
    Answer(box, "IDYES");
    ASSERT_TRUE(WaitForRun(dlg));
    EXPECT_EQ(dlg.GetRunResult(), RunResult::StoppedIDFT);
    EXPECT_EQ(dlg.Text(1014), "ユーザによりIDFT計算は停止されました");
    const Table t = ReadTable(dir.path() / "wave_FFT.d");
    EXPECT_TRUE(t.format);
    EXPECT_EQ(t.rows.size(), 39u);
    EXPECT_FALSE(fs::exists(dir.path() / "wave_IFFT.d"));
    EXPECT_FALSE(fs::exists(dir.path() / "wave_FZIKO.d"));
    EXPECT_TRUE(dlg.W(1013)->isEnabled());
    EXPECT_FALSE(dlg.W(1035)->isEnabled());
}

// The progress bar as the user sees it: held at a row, it shows that row's position (also the
// first row of a table after a full bar); over the run it takes only the rows' positions, in
// their order (0 to 100 for the spectrum table, then again for the autocorrelation), and ends
// full.
TEST_F(FFTDlgTest, TheProgressBarShowsEachRowsPositionInOrder) {
    SetUpRun();
    auto* bar = qobject_cast<QProgressBar*>(dlg.W(1044));
    ASSERT_NE(bar, nullptr);
    std::vector<int> shown;
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) { shown.push_back(v); });
    // The row counted within its table's status, and the position the table sets for it.
    const struct {
        const char* stage;
        int row;
        int pos;
    } holds[] = {
        {"FFT出力中", 20, 0},      {"FFT出力中", 21, 1},          {"FFT出力中", 1024, 50},
        {"FFT出力中", 2047, 99},   {"FFT出力中", 2048, 100},      {"自己相関出力中", 1, 0},
        {"自己相関出力中", 22, 1}, {"自己相関出力中", 2049, 100},
    };
    dlg.HoldAt(holds[0].stage, holds[0].row);
    Click(dlg.W(1013));
    for (std::size_t i = 0; i < std::size(holds); ++i) {
        SCOPED_TRACE(std::string(holds[i].stage) + " row " + std::to_string(holds[i].row));
        ASSERT_TRUE(PumpUntil([&] { return dlg.Held(); }));
        EXPECT_EQ(dlg.SendDlgItemMessage(1044, PBM_GETPOS), holds[i].pos);
        EXPECT_TRUE(PumpUntil([&] { return bar->value() == holds[i].pos; }))
            << "the bar shows " << bar->value();
        if (i + 1 < std::size(holds))
            dlg.HoldAt(holds[i + 1].stage, holds[i + 1].row); // the worker waits meanwhile
        dlg.Go();
    }
    ASSERT_TRUE(WaitForRun(dlg));
    Pump();
    EXPECT_EQ(dlg.GetRunResult(), RunResult::Normal);
    EXPECT_EQ(bar->value(), 100);
    // What the bar took is a part, in order, of the rows' positions.
    std::vector<int> positions;
    for (int table = 0; table < 2; ++table)
        for (int p = 0; p <= 100; ++p)
            positions.push_back(p);
    std::size_t next = 0;
    for (int v : shown) {
        while (next < positions.size() && positions[next] != v)
            ++next;
        ASSERT_LT(next, positions.size()) << "a value out of the rows' order: " << v;
        ++next;
    }
    EXPECT_EQ(shown.back(), 100);
}

// The status line as the user sees it: held in a table, it shows that table's text (the
// worker does not wait for the line, yet no earlier text comes after a later one), and it ends
// on the outcome.
TEST_F(FFTDlgTest, TheStatusLineFollowsTheRunsTextsInOrder) {
    SetUpRun();
    const char* const stages[] = {"FFT出力中", "自己相関出力中"};
    dlg.HoldAt(stages[0], 1);
    Click(dlg.W(1013));
    for (std::size_t i = 0; i < std::size(stages); ++i) {
        SCOPED_TRACE(stages[i]);
        ASSERT_TRUE(PumpUntil([&] { return dlg.Held(); }));
        EXPECT_TRUE(PumpUntil([&] { return dlg.Text(1014) == stages[i]; }))
            << "the line shows " << dlg.Text(1014);
        Pump();
        EXPECT_EQ(dlg.Text(1014), stages[i]) << "and keeps it while the worker waits";
        if (i + 1 < std::size(stages))
            dlg.HoldAt(stages[i + 1], 1);
        dlg.Go();
    }
    ASSERT_TRUE(WaitForRun(dlg));
    EXPECT_EQ(dlg.Text(1014), "正常終了");
    Pump();
    EXPECT_EQ(dlg.Text(1014), "正常終了");
}

TEST_F(FFTDlgTest, StopAnsweredNoGoesOn) {
    SetUpRun();
    dlg.HoldAt("自己相関出力中", 100);
    Click(dlg.W(1013));
    ASSERT_TRUE(PumpUntil([&] { return dlg.Held(); }));
    Click(dlg.W(1035));
    dlg.Go();
    QMessageBox* box = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (box = ShownBox()) != nullptr; }));
    Answer(box, "IDNO");
    ASSERT_TRUE(WaitForRun(dlg));
    EXPECT_EQ(dlg.GetRunResult(), RunResult::Normal);
    EXPECT_EQ(ReadTable(dir.path() / "wave_FZIKO.d").rows.size(), 2049u);
    EXPECT_EQ(dlg.Statuses(), kCompleteRun);
}

// A table path that names the data file (here through a link) or another table of the run is
// refused at Execute with a message: nothing runs and the data file stays as it was.
TEST_F(FFTDlgTest, ATableThatNamesTheInputOrAnotherTableIsRefused) {
    SetUpRun();
    const std::string data = ReadFile(input);
    const fs::path link = dir.path() / "link.txt";
    fs::create_symlink(input, link);
    const struct {
        int edit;
        std::string path;
        std::string text;
    } cases[] = {
        {1019, link.string(),
         "FFT出力ファイルがインプットデータファイルと同じファイルです。\n"
         "データファイルが失われるので実行しません。"},
        {1021, (dir.path() / "wave_FFT.d").string(),
         "IFFT出力ファイルがFFT出力ファイルと同じファイルです。\n"
         "別のファイル名を指定してください。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        DropFilesOn(dlg.Window(), {QString::fromStdString(input.string())});
        Type(dlg.W(c.edit), QString::fromStdString(c.path));
        std::string shown;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (QMessageBox* box = ShownBox()) {
                shown = box->text().toStdString();
                Answer(box, "IDOK");
            }
        });
        answer.start(10);
        Click(dlg.W(1013));
        PumpUntil([&] { return !shown.empty(); });
        answer.stop();
        EXPECT_EQ(shown, c.text);
        EXPECT_FALSE(dlg.IsRunning());
        EXPECT_EQ(dlg.Text(1014), "プログラムは実行していません");
        EXPECT_TRUE(dlg.W(1013)->isEnabled());
        EXPECT_EQ(ReadFile(input), data);
    }
}

// グラフ表示 is enabled once a run has computed a spectrum and disabled during a run; each
// press opens a new result window (the window menu's command too); closing the dialog closes
// them.
TEST_F(FFTDlgTest, GraphButtonOpensResultWindowsOfTheLastRun) {
    QWidget* graph = dlg.W(IDC_GRAPH);
    EXPECT_FALSE(graph->isEnabled()) << "no run yet";
    SetUpRun();
    dlg.HoldAt("FFT出力中", 10);
    Click(dlg.W(1013));
    ASSERT_TRUE(PumpUntil([&] { return dlg.Held(); }));
    EXPECT_FALSE(graph->isEnabled()) << "during a run";
    dlg.Go();
    ASSERT_TRUE(WaitForRun(dlg));
    ASSERT_TRUE(PumpUntil([&] { return graph->isEnabled(); }));
    const std::shared_ptr<const CViewData> data = dlg.FFTRun().GetViewData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->nN, 4096);
    EXPECT_EQ(data->spectrum.size(), 2049u);
    EXPECT_EQ(data->series.size(), 4096u);
    EXPECT_EQ(data->reconstructed.size(), 4096u);
    EXPECT_EQ(data->autocorr.size(), 2049u);
    EXPECT_TRUE(data->bBandCut);
    Click(graph);
    Click(graph);
    dlg.SendMessage(WM_SYSCOMMAND, IDM_GRAPH, 0);
    EXPECT_EQ(dlg.m_views.Count(), 3);

    // A run that computes no spectrum leaves nothing to show.
    Type(dlg.W(1012), (dir.path() / "none.txt").string().c_str());
    Click(dlg.W(1013));
    ASSERT_TRUE(WaitForRun(dlg));
    EXPECT_EQ(dlg.GetRunResult(), RunResult::CannotOpen);
    QApplication::processEvents();
    EXPECT_FALSE(graph->isEnabled());
    EXPECT_EQ(dlg.FFTRun().GetViewData(), nullptr);
    EXPECT_EQ(dlg.m_views.Count(), 3) << "the windows of the earlier run stay";

    dlg.Window()->close();
    ASSERT_TRUE(PumpUntil([&] { return !dlg.Window()->isVisible(); }));
    EXPECT_EQ(dlg.m_views.Count(), 0);
}

TEST_F(FFTDlgTest, ASecondExecuteNeverEndsARun) {
    SetUpRun();
    dlg.HoldAt("FFT出力中", 10);
    Click(dlg.W(1013));
    Click(dlg.W(1013)); // disabled already: nothing
    ASSERT_TRUE(PumpUntil([&] { return dlg.Held(); }));
    dlg.OnExecute(); // even the command itself is refused while a run goes on
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1013, BN_CLICKED),
                    reinterpret_cast<LPARAM>(::GetDlgItem(dlg.m_hWnd, 1013)));
    dlg.Go();
    ASSERT_TRUE(WaitForRun(dlg));
    EXPECT_EQ(dlg.GetRunResult(), RunResult::Normal);
    EXPECT_EQ(dlg.Statuses(), kCompleteRun) << "one run, from its start to its end";
    EXPECT_EQ(ReadTable(dir.path() / "wave_FFT.d").rows.size(), 2048u);
    // Once it is over, Execute starts the next run.
    Click(dlg.W(1013));
    ASSERT_TRUE(WaitForRun(dlg));
    EXPECT_EQ(dlg.Statuses().size(), 2 * kCompleteRun.size());
}

TEST_F(FFTDlgTest, FieldsEditedDuringARunChangeOnlyTheNextRun) {
    SetUpRun();
    dlg.HoldAt("FFT出力中", 10);
    Click(dlg.W(1013));
    ASSERT_TRUE(PumpUntil([&] { return dlg.Held(); }));
    const fs::path other = dir.path() / "other_FFT.d";
    Type(dlg.W(1015), "50");
    Type(dlg.W(1019), QString::fromStdString(other.string()));
    Type(dlg.W(1024), "1");
    DropFilesOn(dlg.Window(), {"/elsewhere/data.txt"});
    dlg.Go();
    ASSERT_TRUE(WaitForRun(dlg));
    EXPECT_EQ(dlg.GetRunResult(), RunResult::Normal);
    const Table t = ReadTable(dir.path() / "wave_FFT.d");
    ASSERT_EQ(t.rows.size(), 2048u);
    EXPECT_NEAR(t.rows[99][1], 1000.0 * 100 / 4096, 1e-5) << "the run's own sampling frequency";
    EXPECT_NEAR(t.rows[99][7], 2.0, 1e-5) << "column 2 of the input, as at Execute";
    EXPECT_FALSE(fs::exists(other));
}

TEST_F(FFTDlgTest, CloseDuringARunStopsItKeepsCompleteRowsAndStoresTheSettings) {
    SetUpRun();
    dlg.HoldAt("FFT出力中", 40);
    Click(dlg.W(1013));
    ASSERT_TRUE(PumpUntil([&] { return dlg.Held(); }));
    dlg.Window()->close(); // the close box
    EXPECT_TRUE(dlg.Window()->isVisible()) << "the window waits for its run";
    dlg.Go();
    bool asked = false;
    ASSERT_TRUE(PumpUntil([&] {
        asked = asked || ShownBox();
        return !dlg.Window()->isVisible();
    }));
    EXPECT_FALSE(asked) << "a close answers the stop question itself";
    EXPECT_FALSE(dlg.IsRunning());
    EXPECT_EQ(dlg.GetRunResult(), RunResult::StoppedIDFT);
    const Table t = ReadTable(dir.path() / "wave_FFT.d");
    EXPECT_TRUE(t.format);
    EXPECT_EQ(t.rows.size(), 39u);
    // The settings were collected and stored.
    EXPECT_EQ(app.m_nHz, 1000);
    EXPECT_EQ(app.m_nColumn, 2);
    EXPECT_EQ(app.m_nIdft, 1);
    CFFTApp fresh;
    fresh.m_pszAppName = "quavio_test";
    fresh.SetRegistryKey("QUAVIO_TEST");
    fresh.LoadSettings();
    EXPECT_EQ(fresh.m_nHz, 1000);
    EXPECT_EQ(fresh.m_nCutHi, 500);
    EXPECT_EQ(fresh.m_nZikoOutput[2], 1);
}

// A data file whose counting never ends (/dev/zero) does not hold the close: the reading ends
// at the close's stop, and the window closes.
TEST_F(FFTDlgTest, CloseWhileReadingAnEndlessFileEndsTheRun) {
    SetUpRun();
    Type(dlg.W(1012), "/dev/zero");
    Type(dlg.W(1019), (dir.path() / "zero_FFT.d").string().c_str());
    Click(dlg.W(1013));
    ASSERT_TRUE(PumpUntil([&] { return !dlg.Statuses().empty(); }));
    EXPECT_EQ(dlg.Statuses().front(), "行を計算中");
    dlg.Window()->close();
    ASSERT_TRUE(PumpUntil([&] { return !dlg.Window()->isVisible(); }));
    EXPECT_FALSE(dlg.IsRunning());
    EXPECT_EQ(dlg.GetRunResult(), RunResult::StoppedCount);
    EXPECT_EQ(dlg.Statuses().back(), "ユーザによりIDFT計算は停止されました");
    EXPECT_FALSE(fs::exists(dir.path() / "zero_FFT.d"));
}

// A spectrum table to a FIFO without a reader: the run waits in FFT出力中, and Stop (answered
// Yes) or the close ends that wait; no table, the FIFO left as it is.
TEST_F(FFTDlgTest, StopOrCloseEndsTheWaitForAFifosReader) {
    const fs::path fifo = dir.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    SetUpRun();
    Type(dlg.W(1019), fifo.string().c_str());
    auto waiting = [&] { return !dlg.Statuses().empty() && dlg.Statuses().back() == "FFT出力中"; };
    for (bool close : {false, true}) {
        SCOPED_TRACE(close ? "close" : "Stop");
        Click(dlg.W(1013));
        ASSERT_TRUE(PumpUntil(waiting));
        if (close) {
            dlg.Window()->close();
            ASSERT_TRUE(PumpUntil([&] { return !dlg.Window()->isVisible(); }));
        } else {
            Click(dlg.W(1035));
            QMessageBox* box = nullptr;
            ASSERT_TRUE(PumpUntil([&] { return (box = ShownBox()) != nullptr; }));
            EXPECT_EQ(box->text().toStdString(), "停止しますか？");
            Answer(box, "IDYES");
            ASSERT_TRUE(WaitForRun(dlg));
            EXPECT_EQ(dlg.Text(1014), "ユーザによりIDFT計算は停止されました");
        }
        EXPECT_FALSE(dlg.IsRunning());
        EXPECT_EQ(dlg.GetRunResult(), RunResult::StoppedIDFT);
        EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
        EXPECT_FALSE(fs::exists(dir.path() / "wave_IFFT.d"));
        EXPECT_FALSE(fs::exists(dir.path() / "wave_FZIKO.d"));
    }
}

// A spectrum table to a FIFO whose reader stops reading: the run waits in FFT出力中 for room in
// the pipe; Stop asks as before a row (No waits on, Yes stops) and the close stops at once.
TEST_F(FFTDlgTest, StopOrCloseEndsAWriteToAFifoThatIsNotRead) {
    const fs::path fifo = dir.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    SetUpRun();
    Type(dlg.W(1019), fifo.string().c_str());
    for (bool close : {false, true}) {
        SCOPED_TRACE(close ? "close" : "Stop");
        IdleReader reader(fifo);
        ASSERT_TRUE(reader.IsOpen());
        HangGuard guard([&] { reader.Drain(); });
        Click(dlg.W(1013));
        ASSERT_TRUE(PumpUntil([&] { return reader.IsFull(); }));
        if (close) {
            dlg.Window()->close();
            ASSERT_TRUE(PumpUntil([&] { return !dlg.Window()->isVisible(); }));
        } else {
            for (const char* answer : {"IDNO", "IDYES"}) {
                Click(dlg.W(1035));
                QMessageBox* box = nullptr;
                ASSERT_TRUE(PumpUntil([&] { return (box = ShownBox()) != nullptr; }));
                EXPECT_EQ(box->text().toStdString(), "停止しますか？");
                Answer(box, answer);
                if (std::string(answer) == "IDNO") {
                    // The run has taken the answer once its stop flag is cleared.
                    ASSERT_TRUE(PumpUntil(
                        [&] { return ShownBox() == nullptr && !dlg.FFTRun().StopRequested(); }));
                    EXPECT_TRUE(dlg.IsRunning()) << "No: the table waits on";
                }
            }
            ASSERT_TRUE(WaitForRun(dlg));
            EXPECT_EQ(dlg.Text(1014), "ユーザによりIDFT計算は停止されました");
        }
        guard.Disarm();
        EXPECT_FALSE(guard.Fired()) << "the run waited on for the pipe after the stop";
        EXPECT_FALSE(dlg.IsRunning());
        EXPECT_EQ(dlg.GetRunResult(), RunResult::StoppedIDFT);
        EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
        EXPECT_FALSE(fs::exists(dir.path() / "wave_IFFT.d"));
        EXPECT_FALSE(fs::exists(dir.path() / "wave_FZIKO.d"));
    }
}

TEST_F(FFTDlgTest, CloseWhileTheStopQuestionIsUpEndsIt) {
    SetUpRun();
    dlg.HoldAt("FFT出力中", 40);
    Click(dlg.W(1013));
    ASSERT_TRUE(PumpUntil([&] { return dlg.Held(); }));
    Click(dlg.W(1035));
    dlg.Go();
    ASSERT_TRUE(PumpUntil([&] { return ShownBox() != nullptr; }));
    dlg.Window()->close();
    ASSERT_TRUE(PumpUntil([&] { return !dlg.Window()->isVisible(); }));
    EXPECT_EQ(ShownBox(), nullptr);
    EXPECT_EQ(dlg.GetRunResult(), RunResult::StoppedIDFT);
    EXPECT_EQ(ReadTable(dir.path() / "wave_FFT.d").rows.size(), 39u);
}

TEST_F(FFTDlgTest, CloseWhileIdleStoresTheSettingsWithoutAQuestion) {
    Type(dlg.W(1015), "500.5");
    Click(dlg.W(1002));
    dlg.SendMessage(WM_SYSCOMMAND, SC_CLOSE | 0x2, 0); // low-order bits do not matter
    EXPECT_FALSE(dlg.Window()->isVisible());
    EXPECT_EQ(ShownBox(), nullptr);
    EXPECT_EQ(app.m_nHz, 500) << "fractions of a hertz are not stored";
    EXPECT_EQ(app.m_nCutHi, 250);
    EXPECT_EQ(app.m_nDftOutput[0], 1);
}

// Destroying the dialog's window while its worker runs (as the end of the modal loop does)
// waits for the worker first: the table keeps its complete rows.
TEST_F(DialogTest, WindowDestroyedDuringARunEndsTheRunFirst) {
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < 4096; ++i)
        rows.push_back({static_cast<double>(i % 13)});
    WriteColumns(input, rows);
    CRecordingDlg dlg;
    ASSERT_TRUE(dlg.Create(CFFTDlg::IDD));
    DropFilesOn(dlg.Window(), {QString::fromStdString(input.string())});
    for (int id : kAllSpectrum)
        Click(dlg.W(id));
    dlg.HoldAt("FFT出力中", 20);
    Click(dlg.W(1013));
    ASSERT_TRUE(PumpUntil([&] { return dlg.Held(); }));
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        dlg.Go();
    });
    dlg.DestroyWindow();
    release.join();
    EXPECT_FALSE(dlg.IsRunning());
    EXPECT_EQ(dlg.GetRunResult(), RunResult::StoppedIDFT);
    const Table t = ReadTable(dir.path() / "wave_FFT.d");
    EXPECT_TRUE(t.format);
    EXPECT_EQ(t.rows.size(), 19u);
}

// Destroying the dialog itself during a run, its window never destroyed first, ends the run
// before anything it uses goes: its controls' state, its run and the watcher that holds it.
TEST_F(DialogTest, DialogDestroyedDuringARunEndsTheRunFirst) {
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < 4096; ++i)
        rows.push_back({static_cast<double>(i % 13)});
    WriteColumns(input, rows);
    auto dlg = std::make_unique<CRecordingDlg>();
    ASSERT_TRUE(dlg->Create(CFFTDlg::IDD));
    DropFilesOn(dlg->Window(), {QString::fromStdString(input.string())});
    for (int id : kAllSpectrum)
        Click(dlg->W(id));
    dlg->HoldAt("FFT出力中", 20);
    Click(dlg->W(1013));
    ASSERT_TRUE(PumpUntil([&] { return dlg->Held(); }));
    std::thread release([held = dlg.get()] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        held->Go();
    });
    dlg.reset();
    release.join();
    const Table t = ReadTable(dir.path() / "wave_FFT.d");
    EXPECT_TRUE(t.format);
    EXPECT_EQ(t.rows.size(), 19u);
}

} // namespace

// A worker that cannot be started (no room for another thread): no run takes place, the
// status line says why, no table is written, and Execute is enabled again for the next run.
TEST_F(FFTDlgTest, AWorkerThatCannotStartEndsTheRunWithAStatus) {
    SetUpRun();
    AfxFailThreadStarts(1);
    Click(dlg.W(1013));
    AfxFailThreadStarts(0);
    EXPECT_EQ(dlg.GetRunResult(), RunResult::NoEngineMemory);
    EXPECT_EQ(dlg.Text(1014), "FFT計算用のメモリが確保できないので計算を止めます");
    EXPECT_TRUE(dlg.W(1013)->isEnabled());
    EXPECT_FALSE(dlg.W(1035)->isEnabled());
    EXPECT_FALSE(fs::exists(dir.path() / "wave_FFT.d"));
    Click(dlg.W(1013));
    ASSERT_TRUE(WaitForRun(dlg));
    EXPECT_EQ(dlg.GetRunResult(), RunResult::Normal);
    EXPECT_EQ(dlg.Text(1014), "正常終了");
}
