// How a run ends: every failure of the run driver with its final status text and the files it
// leaves, the mends (tables that could not be written completely, an engine that cannot be
// sized), and stops at each point of the run.
#include <cerrno>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <thread>

#include "../RunHarness.h"
#include "NumScan.h"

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
    bool answer = true; // the stop question's answer: Yes

    // The stop question, counted and answered as the test says.
    void Answering(CRecordingBatchRun& run) {
        run.askStop = [this] {
            ++questions;
            return answer;
        };
    }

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
        CRunSettings o = OptionsFor(input, dir.path(), 64.0, true, true);
        o.m_strInput = pathOf(c.inputPath, input);
        o.m_strFFT = pathOf(c.fftPath, fft);
        o.m_strIFFT = pathOf(c.ifftPath, ifft);
        o.m_strZIKO = pathOf(c.zikoPath, ziko);
        CRecordingBatchRun run;
        Answering(run);
        run.Prepare(o);
        EXPECT_EQ(run.Run(), c.result);
        ASSERT_GE(run.statuses.size(), c.lastStatuses.size());
        EXPECT_EQ(std::vector<std::string>(run.statuses.end() - c.lastStatuses.size(),
                                           run.statuses.end()),
                  c.lastStatuses);
        EXPECT_EQ(run.statuses.front(), "行を計算中");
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
        // The last status text is the outcome's.
        EXPECT_EQ(run.statuses.back(), RunResultText(c.result));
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
// The limits are set from what the program itself needs for a small run, measured first, so
// that the set of libraries it loads does not decide the outcome.
TEST_F(RunFailuresTest, NoMemoryForTheSamplesOrTheEngineEndsTheRun) {
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit an address-space limit";
#endif
    std::string err;
    // One thread: the stacks of a machine's many threads would take address space too.
    const std::vector<std::string> args = {
        "--threads",  "1",           "--hz",        "100",        "--ifft",
        "--ziko",     "--fft-out",   fft.string(),  "--ifft-out", ifft.string(),
        "--ziko-out", ziko.string(), input.string()};
    // What a run of 1024 lines needs here.
    WriteColumn(input, Tone(1024, 0.0, 1.0, 3));
    const long base = AddressSpaceNeed(args);
    ASSERT_GT(base, 0) << "a small run needs more than 1 GiB";
    for (const fs::path& table : {fft, ifft, ziko})
        fs::remove(table);

    // 2^23 lines: the samples take 64 MiB and the reader keeps as much while it counts; the
    // engine's seven series take 576 MiB more.
    {
        std::string text;
        text.reserve((1 << 23) * 2);
        for (int i = 0; i < (1 << 23); ++i)
            text += (i & 1) ? "1\n" : "0\n";
        WriteFile(input, text);
    }
    // Room for reading (128 MiB) with a wide margin, far from what the engine needs.
    const int code = RunBatchExe(args, &err, base + (352L << 20));
    EXPECT_EQ(code, BatchExitCode(RunResult::NoEngineMemory)) << err;
    const auto lines = Lines(err);
    ASSERT_FALSE(lines.empty()) << err;
    EXPECT_EQ(lines.back(), "FFT計算用のメモリが確保できないので計算を止めます");
    EXPECT_EQ(Files(), std::vector<std::string>{"wave.txt"});
    // Half the room the samples need does not hold them (nor what the reader keeps).
    EXPECT_EQ(RunBatchExe(args, &err, base + (32L << 20)), BatchExitCode(RunResult::NoDataMemory))
        << err;
    EXPECT_EQ(Lines(err).back(), "データ用のメモリが確保できないので計算を止めます");
    EXPECT_EQ(Files(), std::vector<std::string>{"wave.txt"});
}

// The input cut after its lines or its columns were counted ends the run with the bad-file or
// the read-error status and no table (it used to end normally with an all-zero spectrum of a
// column beyond the file's), and so does every digit changed in place (it used to give the
// values of the file before); rows appended then give the tables of the file as it was. A
// folder as the input is reported with its reason.
TEST_F(RunFailuresTest, AnInputCutWhileReadEndsTheRunAndAppendedRowsChangeNothing) {
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += std::to_string(i % 7) + " " + std::to_string(i * 0.5) + " " +
                std::to_string(i % 3) + "\n";
    enum class Change { Cut, Digits, Append };
    struct Case {
        int point;
        Change how;
        RunResult result;
    };
    const Case cases[] = {
        {CTextReadDblData::kAfterLines, Change::Cut, RunResult::BadFile},
        {CTextReadDblData::kAfterColumns, Change::Cut, RunResult::ReadError},
        {CTextReadDblData::kAfterLines, Change::Digits, RunResult::BadFile},
        {CTextReadDblData::kAfterColumns, Change::Digits, RunResult::ReadError},
        {CTextReadDblData::kAfterLines, Change::Append, RunResult::Normal},
        {CTextReadDblData::kAfterColumns, Change::Append, RunResult::Normal},
    };
    const std::vector<std::string> tables = {"out_FFT.d", "out_FZIKO.d", "out_IFFT.d"};
    auto run = [&](int threads, const Case* c) {
        for (const auto& f : ListFiles(dir.path()))
            fs::remove(dir.path() / f);
        WriteFile(input, text);
        // Once its times are settled, a change gives other times: the reader then compares.
        struct stat st;
        while (stat(input.c_str(), &st) == 0 && !StampOf(st).settled)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        CRunSettings o = OptionsFor(input, dir.path(), 64.0, true, true);
        o.m_nRetu = 2;
        CRecordingBatchRun r;
        r.Prepare(o);
        r.FFTRun().SetThreads(threads);
        r.FFTRun().SetReadPiecesForTests(4096, [&](int at) {
            if (!c || at != c->point)
                return;
            if (c->how == Change::Cut) {
                fs::resize_file(input, fs::file_size(input) / 2);
            } else if (c->how == Change::Append) {
                std::ofstream(input, std::ios::app) << text;
            } else {
                std::string bytes = ReadFile(input);
                for (char& ch : bytes)
                    if (ch >= '0' && ch <= '9')
                        ch = static_cast<char>('0' + (ch - '0' + 1) % 10);
                std::fstream(input, std::ios::in | std::ios::out | std::ios::binary) << bytes;
            }
        });
        const RunResult result = r.Run();
        EXPECT_EQ(r.statuses.back(), RunResultText(result));
        std::vector<std::string> written;
        for (const std::string& t : tables)
            written.push_back(fs::exists(dir.path() / t) ? ReadFile(dir.path() / t) : "none");
        return std::pair{result, written};
    };
    const auto unchanged = run(1, nullptr);
    ASSERT_EQ(unchanged.first, RunResult::Normal);
    for (int threads : {1, 3})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(threads) + " threads, at " + std::to_string(c.point) +
                         ", change " + std::to_string(static_cast<int>(c.how)));
            const auto [result, written] = run(threads, &c);
            EXPECT_EQ(result, c.result);
            if (c.how != Change::Append)
                EXPECT_EQ(Files(), std::vector<std::string>{"wave.txt"}) << "no table";
            else
                EXPECT_EQ(written, unchanged.second);
        }

    CRecordingBatchRun folder;
    CRunSettings o = OptionsFor(input, dir.path(), 64.0, false, false);
    o.m_strInput = dir.path().string();
    folder.Prepare(o);
    EXPECT_EQ(folder.Run(), RunResult::CannotOpen);
    EXPECT_EQ(folder.FFTRun().GetFailedFile(), dir.path().string());
    EXPECT_EQ(folder.FFTRun().GetFailedErrno(), EISDIR);
}

// ---- Stops --------------------------------------------------------------------------------
class RunStopTest : public RunFailuresTest {
protected:
    void SetUp() override {
        RunFailuresTest::SetUp();
        WriteColumn(input, Tone(256, 1.0, 1.0, 9, 0.3, 70));
    }
    // A run with both stages; hook acts on the dialog at each status text and progress.
    RunResult RunStages(std::function<void(CRecordingBatchRun&, const std::string&)> atStatus,
                        std::function<void(CRecordingBatchRun&, int)> atProgress = {}) {
        CRecordingBatchRun run;
        Answering(run);
        run.Prepare(OptionsFor(input, dir.path(), 256.0, true, true));
        run.atStatus = std::move(atStatus);
        run.atProgress = std::move(atProgress);
        const RunResult r = run.Run();
        statuses = run.statuses;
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
    const RunResult r = RunStages([&](CRecordingBatchRun&, const std::string& s) { stage = s; },
                                  [&](CRecordingBatchRun& d, int) {
                                      if (stage == "FFT出力中" && ++rows == 40)
                                          d.FFTRun().RequestStop(); // Stop pressed before row 40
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
    answer = false;
    std::string stage;
    int rows = 0;
    const RunResult r = RunStages([&](CRecordingBatchRun&, const std::string& s) { stage = s; },
                                  [&](CRecordingBatchRun& d, int) {
                                      ++rows;
                                      if (stage == "FFT出力中" && (rows == 10 || rows == 90))
                                          d.FFTRun().RequestStop();
                                  });
    EXPECT_EQ(r, RunResult::Normal);
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(ReadTable(fft).rows.size(), 128u);
    EXPECT_EQ(statuses, kCompleteRun);
}

TEST_F(RunStopTest, StopDuringTheTransformWritesNoSpectrumTableAndAsksNothing) {
    const RunResult r = RunStages([](CRecordingBatchRun& d, const std::string& s) {
        if (s == "FFT計算中")
            d.FFTRun().RequestStop();
    });
    EXPECT_EQ(r, RunResult::StoppedIDFT);
    EXPECT_EQ(questions, 0);
    EXPECT_FALSE(Shown("FFT出力中"));
    EXPECT_EQ(Files(), std::vector<std::string>{"wave.txt"});
}

TEST_F(RunStopTest, StopDuringTheInverseTableTakesEffectAfterIt) {
    const RunResult r = RunStages([](CRecordingBatchRun& d, const std::string& s) {
        if (s == "IFFT出力中")
            d.FFTRun().RequestStop();
    });
    EXPECT_EQ(r, RunResult::StoppedIDFT);
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(ReadTable(ifft).rows.size(), 256u) << "the inverse table is written in full";
    EXPECT_EQ(Files(), (std::vector<std::string>{"out_FFT.d", "out_IFFT.d", "wave.txt"}));
}

TEST_F(RunStopTest, StopAnsweredYesInTheAutocorrelationTable) {
    std::string stage;
    int rows = 0;
    const RunResult r = RunStages([&](CRecordingBatchRun&, const std::string& s) { stage = s; },
                                  [&](CRecordingBatchRun& d, int) {
                                      if (stage == "自己相関出力中" && ++rows == 10)
                                          d.FFTRun().RequestStop();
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
    const RunResult r = RunStages([](CRecordingBatchRun& d, const std::string& s) {
        if (s == "自己相関関数計算中")
            d.FFTRun().RequestStop();
    });
    EXPECT_EQ(r, RunResult::StoppedZiko);
    EXPECT_FALSE(Shown("自己相関出力中"));
    EXPECT_EQ(Files(), (std::vector<std::string>{"out_FFT.d", "out_IFFT.d", "wave.txt"}));
}

// A stop asked at each step of a run with both stages, on one thread and on four (the tables
// then formatted in blocks): the run ends at the first stop test after it, which for the
// inverse-transform table (written through without one) is right after that table; every
// complete table is byte for byte that of the run without a stop, and the statuses go on
// exactly as far as specified.
TEST_F(RunStopTest, StopAtEachStepEndsTheRunAtItsNextStopTest) {
    WriteColumn(input, Tone(1 << 15, 1.0, 1.0, 9, 0.3, 70));
    const std::string idft = "ユーザによりIDFT計算は停止されました";
    const std::string zikoStop = "ユーザにより自己相関関数計算は停止されました";
    struct Case {
        std::string at; // the status at which Stop is pressed
        RunResult result;
        std::vector<std::string> then;     // the statuses after it
        std::vector<std::string> complete; // the tables written in full
        std::string empty;                 // a table stopped before its first row, or ""
    };
    const std::vector<Case> cases = {
        {"FFT計算中", RunResult::StoppedIDFT, {"周波数カット実行中", "IFFT計算中", idft}, {}, ""},
        {"FFT出力中",
         RunResult::StoppedIDFT,
         {"周波数カット実行中", "IFFT計算中", idft},
         {},
         "out_FFT.d"},
        {"周波数カット実行中", RunResult::StoppedIDFT, {"IFFT計算中", idft}, {"out_FFT.d"}, ""},
        {"IFFT計算中", RunResult::StoppedIDFT, {idft}, {"out_FFT.d"}, ""},
        {"IFFT出力中", RunResult::StoppedIDFT, {idft}, {"out_FFT.d", "out_IFFT.d"}, ""},
        {"自己相関関数計算中", RunResult::StoppedZiko, {zikoStop}, {"out_FFT.d", "out_IFFT.d"}, ""},
        {"自己相関出力中",
         RunResult::StoppedZiko,
         {zikoStop},
         {"out_FFT.d", "out_IFFT.d"},
         "out_FZIKO.d"},
    };
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        // The tables of the run without a stop.
        std::map<std::string, std::string> reference;
        ASSERT_EQ(RunStages({}), RunResult::Normal);
        for (const char* name : {"out_FFT.d", "out_IFFT.d", "out_FZIKO.d"})
            reference[name] = ReadFile(dir.path() / name);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.at);
            for (const char* name : {"out_FFT.d", "out_IFFT.d", "out_FZIKO.d"})
                fs::remove(dir.path() / name);
            questions = 0;
            CRecordingBatchRun run;
            Answering(run);
            run.FFTRun().SetThreads(threads);
            run.Prepare(OptionsFor(input, dir.path(), 256.0, true, true));
            run.atStatus = [&](CRecordingBatchRun& d, const std::string& s) {
                if (s == c.at)
                    d.FFTRun().RequestStop();
            };
            EXPECT_EQ(run.Run(), c.result);
            std::vector<std::string> want(
                kCompleteRun.begin(),
                std::find(kCompleteRun.begin(), kCompleteRun.end(), c.at) + 1);
            want.insert(want.end(), c.then.begin(), c.then.end());
            EXPECT_EQ(run.statuses, want);
            EXPECT_EQ(questions, c.empty.empty() ? 0 : 1);
            std::vector<std::string> files = c.complete;
            for (const std::string& name : c.complete)
                EXPECT_TRUE(ReadFile(dir.path() / name) == reference[name]) << name;
            if (!c.empty.empty()) {
                EXPECT_EQ(ReadFile(dir.path() / c.empty), "");
                files.push_back(c.empty);
            }
            files.push_back("wave.txt");
            std::sort(files.begin(), files.end());
            EXPECT_EQ(Files(), files);
        }
    }
}

// Reading that would never end (a pipe that nobody writes, a file without a line end that never
// ends) ends at a stop, as does a stop while the column is read: each its own outcome, all told
// with the stop status of the spectrum stage, and no table.
TEST_F(RunStopTest, StopWhileReadingEndsTheRun) {
    const fs::path fifo = dir.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string idft = "ユーザによりIDFT計算は停止されました";
    struct Case {
        std::string path; // the input ("" for the test's own)
        bool stopLater;   // the stop 100 ms after the first status, else once the file is counted
        RunResult result;
        std::vector<std::string> statuses;
    };
    const std::vector<Case> cases = {
        {fifo.string(), true, RunResult::StoppedOpen, {"行を計算中", idft}},
        {"/dev/zero", true, RunResult::StoppedCount, {"行を計算中", idft}},
        {"", false, RunResult::StoppedRead, {"行を計算中", "データ読み込み中", idft}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CRecordingBatchRun run;
        Answering(run);
        CRunSettings o = OptionsFor(input, dir.path(), 256.0, true, true);
        if (!c.path.empty())
            o.m_strInput = c.path;
        run.Prepare(o);
        std::thread stopper;
        if (c.stopLater)
            run.atStatus = [&](CRecordingBatchRun& r, const std::string& s) {
                if (s == "行を計算中")
                    stopper = std::thread([&r] {
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                        r.FFTRun().RequestStop();
                    });
            };
        else
            run.FFTRun().SetReadPiecesForTests(0, [&](int at) {
                if (at == CTextReadDblData::kAfterColumns)
                    run.FFTRun().RequestStop();
            });
        EXPECT_EQ(run.Run(), c.result);
        if (stopper.joinable())
            stopper.join();
        EXPECT_EQ(run.statuses, c.statuses);
        EXPECT_EQ(questions, 0);
        EXPECT_EQ(Files(), std::vector<std::string>{"wave.txt"}) << "no table";
    }
}

} // namespace
