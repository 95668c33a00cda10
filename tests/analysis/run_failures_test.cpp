// How a run ends: every failure of the run driver with its final status text and the files it
// leaves, the mends (tables that could not be written completely, an engine that cannot be
// sized), and stops at each point of the run.
#include <gtest/gtest.h>

#include "../RunHarness.h"
#include "MsgBox.h"

using namespace quavio::test;

namespace {

class RunFailuresTest : public ::testing::Test {
protected:
    TempDir dir;
    fs::path input = dir.path() / "wave.txt";
    fs::path fft = dir.path() / "out_FFT.d";
    fs::path ifft = dir.path() / "out_IFFT.d";
    fs::path ziko = dir.path() / "out_FZIKO.d";
    int questions = 0;
    int answer = IDYES;

    void SetUp() override {
        AfxSetMessageBoxHandler([this](const char* text, UINT type) {
            EXPECT_STREQ(text, "停止しますか？");
            EXPECT_EQ(type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
            ++questions;
            return answer;
        });
    }
    void TearDown() override { AfxSetMessageBoxHandler(nullptr); }

    std::vector<std::string> Files() {
        std::vector<std::string> f = ListFiles(dir.path());
        std::sort(f.begin(), f.end());
        return f;
    }
};

struct FailureCase {
    const char* what;
    std::string content;                     // the input file; "-" for none
    std::string inputPath;                   // "" for the input file, "EMPTY" for an empty path
    std::string fftPath, ifftPath, zikoPath; // "" default, "EMPTY", or a path
    RunResult result;
    std::vector<std::string> lastStatuses; // how the status sequence ends
    std::vector<std::string> files;        // what the folder holds afterwards
    std::vector<std::string> complete;     // tables that must be complete
};

TEST_F(RunFailuresTest, FailureTable) {
    std::string good;
    for (int i = 0; i < 64; ++i)
        good += std::to_string(i % 5) + " " + std::to_string(i) + "\n";
    const std::string missing = (dir.path() / "no" / "such" / "folder.d").string();
    const std::vector<FailureCase> cases = {
        {"no input file",
         "-",
         "",
         "",
         "",
         "",
         RunResult::CannotOpen,
         {"行を計算中", "ファイルが開きません"},
         {},
         {}},
        {"empty input path",
         "-",
         "EMPTY",
         "",
         "",
         "",
         RunResult::CannotOpen,
         {"ファイルが開きません"},
         {},
         {}},
        {"input is a folder",
         "-",
         dir.path().string(),
         "",
         "",
         "",
         RunResult::CannotOpen,
         {"ファイルが開きません"},
         {},
         {}},
        {"empty file",
         "",
         "",
         "",
         "",
         "",
         RunResult::BadFile,
         {"行を計算中", "ファイル異常により計算を停止します"},
         {"wave.txt"},
         {}},
        {"no line feed",
         "1 2 3",
         "",
         "",
         "",
         "",
         RunResult::BadFile,
         {"ファイル異常により計算を停止します"},
         {"wave.txt"},
         {}},
        {"text header",
         "time value\n1 2\n3 4\n",
         "",
         "",
         "",
         "",
         RunResult::BadFile,
         {"ファイル異常により計算を停止します"},
         {"wave.txt"},
         {}},
        {"empty spectrum path is skipped",
         good,
         "",
         "EMPTY",
         "",
         "",
         RunResult::Normal,
         kCompleteRun,
         {"out_FZIKO.d", "out_IFFT.d", "wave.txt"},
         {"out_IFFT.d", "out_FZIKO.d"}},
        {"spectrum table cannot be created",
         good,
         "",
         missing,
         "",
         "",
         RunResult::FFTWriteError,
         {"FFT計算中", "FFT出力中", "FFTデータ書き込み中にエラーが発生したので計算を止めます"},
         {"wave.txt"},
         {}},
        {"spectrum table on a full disk",
         good,
         "",
         "/dev/full",
         "",
         "",
         RunResult::FFTWriteError,
         {"FFT出力中", "FFTデータ書き込み中にエラーが発生したので計算を止めます"},
         {"wave.txt"},
         {}},
        {"empty inverse path",
         good,
         "",
         "",
         "EMPTY",
         "",
         RunResult::IFFTWriteError,
         {"IFFT計算中", "IFFT出力中", "IFFTデータ書き込み中にエラーが発生したので計算を止めます"},
         {"out_FFT.d", "wave.txt"},
         {"out_FFT.d"}},
        {"inverse table cannot be created",
         good,
         "",
         "",
         missing,
         "",
         RunResult::IFFTWriteError,
         {"IFFT出力中", "IFFTデータ書き込み中にエラーが発生したので計算を止めます"},
         {"out_FFT.d", "wave.txt"},
         {"out_FFT.d"}},
        {"inverse table on a full disk",
         good,
         "",
         "",
         "/dev/full",
         "",
         RunResult::IFFTWriteError,
         {"IFFT出力中", "IFFTデータ書き込み中にエラーが発生したので計算を止めます"},
         {"out_FFT.d", "wave.txt"},
         {"out_FFT.d"}},
        {"empty autocorrelation path",
         good,
         "",
         "",
         "",
         "EMPTY",
         RunResult::ZikoWriteError,
         {"自己相関関数計算中", "自己相関出力中",
          "自己相関関数データ書き込み中にエラーが発生したので計算を止めます"},
         {"out_FFT.d", "out_IFFT.d", "wave.txt"},
         {"out_FFT.d", "out_IFFT.d"}},
        {"autocorrelation table cannot be created",
         good,
         "",
         "",
         "",
         missing,
         RunResult::ZikoWriteError,
         {"自己相関出力中", "自己相関関数データ書き込み中にエラーが発生したので計算を止めます"},
         {"out_FFT.d", "out_IFFT.d", "wave.txt"},
         {"out_FFT.d", "out_IFFT.d"}},
        {"autocorrelation table on a full disk",
         good,
         "",
         "",
         "",
         "/dev/full",
         RunResult::ZikoWriteError,
         {"自己相関出力中", "自己相関関数データ書き込み中にエラーが発生したので計算を止めます"},
         {"out_FFT.d", "out_IFFT.d", "wave.txt"},
         {"out_FFT.d", "out_IFFT.d"}},
    };
    // A case's path: "" keeps the usual one, "EMPTY" asks for an empty path, else as given.
    auto pathOf = [](const std::string& given, const fs::path& usual) {
        return given.empty() ? usual.string() : given == "EMPTY" ? std::string() : given;
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& f : ListFiles(dir.path()))
            fs::remove(dir.path() / f);
        if (c.content != "-")
            WriteFile(input, c.content);
        CBatchOptions o = OptionsFor(input, dir.path(), 64.0, true, true);
        o.strInput = pathOf(c.inputPath, input).c_str();
        o.strFFT = pathOf(c.fftPath, fft).c_str();
        o.strIFFT = pathOf(c.ifftPath, ifft).c_str();
        o.strZIKO = pathOf(c.zikoPath, ziko).c_str();
        CRecordingBatchDlg dlg;
        ASSERT_TRUE(dlg.Prepare(o));
        EXPECT_EQ(dlg.Run(), c.result);
        ASSERT_GE(dlg.statuses.size(), c.lastStatuses.size());
        EXPECT_EQ(std::vector<std::string>(dlg.statuses.end() - c.lastStatuses.size(),
                                           dlg.statuses.end()),
                  c.lastStatuses);
        EXPECT_EQ(dlg.statuses.front(), "行を計算中");
        EXPECT_EQ(Files(), c.files);
        for (const std::string& name : c.complete) {
            const Table t = ReadTable(dir.path() / name);
            EXPECT_TRUE(t.format) << name;
            EXPECT_EQ(t.rows.size(), name == "out_FFT.d"    ? 32u
                                     : name == "out_IFFT.d" ? 64u
                                                            : 33u)
                << name;
        }
        EXPECT_EQ(questions, 0);
        // The status line shows the final text, and the outcome names it.
        CString shown;
        dlg.GetDlgItemText(1014, shown);
        EXPECT_STREQ(shown, RunResultText(c.result));
    }
}

// The smallest address-space limit (to 1 MiB) under which the batch program completes a run
// with these arguments: what the program and its libraries take on this machine; 0 when even
// 1 GiB is not enough.
long AddressSpaceNeed(const std::vector<std::string>& args) {
    long fits = 1L << 30, fails = 0;
    std::string err;
    if (RunBatchExe(args, &err, fits) != 0)
        return 0;
    while (fits - fails > (1L << 20)) {
        const long mid = fails + (fits - fails) / 2;
        (RunBatchExe(args, &err, mid) == 0 ? fits : fails) = mid;
    }
    return fits;
}

// The samples or the engine's series cannot be allocated for N: the run ends with its own
// status and writes no table (a run in a program whose address space is too small for them).
// The limits are set above what a small run of the program needs here, so that a leaner or a
// larger set of libraries does not change the outcome.
TEST_F(RunFailuresTest, NoMemoryForTheSamplesOrTheEngineEndsTheRun) {
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit an address-space limit";
#endif
    std::string err;
    const std::vector<std::string> args = {
        "--hz",       "100",         "--ifft",     "--ziko",      "--fft-out",   fft.string(),
        "--ifft-out", ifft.string(), "--ziko-out", ziko.string(), input.string()};
    WriteColumn(input, Tone(1024, 0.0, 1.0, 3));
    const long need = AddressSpaceNeed(args);
    ASSERT_GT(need, 0) << "a small run does not complete in 1 GiB";
    for (const fs::path& table : {fft, ifft, ziko})
        fs::remove(table);

    // 2^22 lines: the samples take 32 MiB, and the reader keeps as much of them.
    {
        std::string text;
        text.reserve((1 << 22) * 2);
        for (int i = 0; i < (1 << 22); ++i)
            text += (i & 1) ? "1\n" : "0\n";
        WriteFile(input, text);
    }
    // Beyond what the program itself needs, the data take about 72 MiB (the samples and what
    // the reader keeps of them) and the engine's series about 256 MiB more: each limit lies
    // 32 MiB or more from either edge.
    const long limit = need + (200L << 20);
    const int code = RunBatchExe(args, &err, limit);
    EXPECT_EQ(code, BatchExitCode(RunResult::NoEngineMemory)) << err;
    const auto lines = Lines(err);
    ASSERT_FALSE(lines.empty()) << err;
    EXPECT_EQ(lines.back(), "FFT計算用のメモリが確保できないので計算を止めます");
    EXPECT_EQ(Files(), std::vector<std::string>{"wave.txt"});
    // Well short of the data: the run ends before the engine.
    EXPECT_EQ(RunBatchExe(args, &err, need + (32L << 20)), BatchExitCode(RunResult::NoDataMemory))
        << err;
    EXPECT_EQ(Lines(err).back(), "データ用のメモリが確保できないので計算を止めます");
    EXPECT_EQ(Files(), std::vector<std::string>{"wave.txt"});
    // The same limit leaves a small run alone.
    WriteColumn(input, Tone(1024, 0.0, 1.0, 3));
    EXPECT_EQ(RunBatchExe(args, &err, limit), 0) << err;
}

// ---- Stops --------------------------------------------------------------------------------
class RunStopTest : public RunFailuresTest {
protected:
    void SetUp() override {
        RunFailuresTest::SetUp();
        WriteColumn(input, Tone(256, 1.0, 1.0, 9, 0.3, 70));
    }
    // A run with both stages; hook acts on the dialog at each status text and progress.
    RunResult RunStages(std::function<void(CRecordingBatchDlg&, const std::string&)> atStatus,
                        std::function<void(CRecordingBatchDlg&, int)> atProgress = {}) {
        CRecordingBatchDlg dlg;
        EXPECT_TRUE(dlg.Prepare(OptionsFor(input, dir.path(), 256.0, true, true)));
        dlg.atStatus = std::move(atStatus);
        dlg.atProgress = std::move(atProgress);
        const RunResult r = dlg.Run();
        statuses = dlg.statuses;
        return r;
    }
    bool Shown(const std::string& text) {
        return std::find(statuses.begin(), statuses.end(), text) != statuses.end();
    }
    std::vector<std::string> statuses;
};

TEST_F(RunStopTest, StopAnsweredYesInTheSpectrumTableKeepsCompleteRows) {
    std::string stage;
    int rows = 0;
    const RunResult r = RunStages([&](CRecordingBatchDlg&, const std::string& s) { stage = s; },
                                  [&](CRecordingBatchDlg& d, int) {
                                      if (stage == "FFT出力中" && ++rows == 40)
                                          d.m_nStop = 1; // Stop pressed before row 40
                                  });
    EXPECT_EQ(r, RunResult::StoppedIDFT);
    EXPECT_EQ(questions, 1);
    const Table t = ReadTable(fft);
    EXPECT_TRUE(t.format);
    ASSERT_EQ(t.rows.size(), 39u) << "rows 1 to 39, row 40 not written";
    EXPECT_EQ(t.rows.back()[0], 39);
    // The inverse stage still cuts and computes, but writes no table; no autocorrelation.
    EXPECT_TRUE(Shown("周波数カット実行中"));
    EXPECT_TRUE(Shown("IFFT計算中"));
    EXPECT_FALSE(Shown("IFFT出力中"));
    EXPECT_FALSE(Shown("自己相関関数計算中"));
    EXPECT_EQ(statuses.back(), "ユーザによりIDFT計算は停止されました");
    EXPECT_EQ(Files(), (std::vector<std::string>{"out_FFT.d", "wave.txt"}));
}

TEST_F(RunStopTest, StopAnsweredNoGoesOnAndCanBePressedAgain) {
    answer = IDNO;
    std::string stage;
    int rows = 0;
    const RunResult r = RunStages([&](CRecordingBatchDlg&, const std::string& s) { stage = s; },
                                  [&](CRecordingBatchDlg& d, int) {
                                      ++rows;
                                      if (stage == "FFT出力中" && (rows == 10 || rows == 90))
                                          d.m_nStop = 1;
                                  });
    EXPECT_EQ(r, RunResult::Normal);
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(ReadTable(fft).rows.size(), 128u);
    EXPECT_EQ(statuses, kCompleteRun);
}

TEST_F(RunStopTest, StopDuringTheTransformWritesNoSpectrumTableAndAsksNothing) {
    const RunResult r = RunStages([](CRecordingBatchDlg& d, const std::string& s) {
        if (s == "FFT計算中")
            d.m_nStop = 1;
    });
    EXPECT_EQ(r, RunResult::StoppedIDFT);
    EXPECT_EQ(questions, 0);
    EXPECT_FALSE(Shown("FFT出力中"));
    EXPECT_EQ(Files(), std::vector<std::string>{"wave.txt"});
}

TEST_F(RunStopTest, StopDuringTheInverseTableTakesEffectAfterIt) {
    const RunResult r = RunStages([](CRecordingBatchDlg& d, const std::string& s) {
        if (s == "IFFT出力中")
            d.m_nStop = 1;
    });
    EXPECT_EQ(r, RunResult::StoppedIDFT);
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(ReadTable(ifft).rows.size(), 256u) << "the inverse table is written in full";
    EXPECT_EQ(Files(), (std::vector<std::string>{"out_FFT.d", "out_IFFT.d", "wave.txt"}));
}

TEST_F(RunStopTest, StopAnsweredYesInTheAutocorrelationTable) {
    std::string stage;
    int rows = 0;
    const RunResult r = RunStages([&](CRecordingBatchDlg&, const std::string& s) { stage = s; },
                                  [&](CRecordingBatchDlg& d, int) {
                                      if (stage == "自己相関出力中" && ++rows == 10)
                                          d.m_nStop = 1;
                                  });
    EXPECT_EQ(r, RunResult::StoppedZiko);
    EXPECT_EQ(statuses.back(), "ユーザにより自己相関関数計算は停止されました");
    const Table t = ReadTable(ziko);
    ASSERT_EQ(t.rows.size(), 9u) << "lags 0 to 8";
    EXPECT_EQ(t.rows.back()[0], 8);
    EXPECT_EQ(ReadTable(fft).rows.size(), 128u);
    EXPECT_EQ(ReadTable(ifft).rows.size(), 256u);
}

TEST_F(RunStopTest, StopDuringTheAutocorrelationWritesNoTable) {
    const RunResult r = RunStages([](CRecordingBatchDlg& d, const std::string& s) {
        if (s == "自己相関関数計算中")
            d.m_nStop = 1;
    });
    EXPECT_EQ(r, RunResult::StoppedZiko);
    EXPECT_FALSE(Shown("自己相関出力中"));
    EXPECT_EQ(Files(), (std::vector<std::string>{"out_FFT.d", "out_IFFT.d", "wave.txt"}));
}

} // namespace
