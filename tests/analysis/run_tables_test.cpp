// Known signals give known tables: the spectrum, band-cut and autocorrelation tables of a run,
// against a direct long-double transform and the row format of the cell writers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "../RunHarness.h"

using namespace quavio::test;

namespace {

struct Result {
    RunResult result = RunResult::None;
    std::vector<std::string> statuses;
    Table fft, ifft, ziko;
};

Result RunWith(const CRunSettings& o, const std::function<void(CRecordingBatchRun&)>& setup = {}) {
    CRecordingBatchRun run;
    Result r;
    run.Prepare(o);
    if (setup)
        setup(run);
    r.result = run.Run();
    r.statuses = run.statuses;
    r.fft = ReadTable(o.m_strFFT);
    r.ifft = ReadTable(o.m_strIFFT);
    r.ziko = ReadTable(o.m_strZIKO);
    return r;
}

// |got - want| within what six digits after the point (and the transform's rounding) allow.
void ExpectCell(double got, long double want, long double scale, const std::string& where) {
    const long double tol = 6e-7L * std::fabs(want) + 1e-10L * scale;
    EXPECT_LE(std::fabs(got - want), tol) << where << ": " << got << " vs " << (double)want;
}

// Every cell of a spectrum table against the reference for samples x at fs Hz.
void ExpectSpectrumTable(const Table& t, const std::vector<double>& x, double fs) {
    const Spectrum s = ReferenceSpectrum(x);
    const size_t n = x.size();
    ASSERT_TRUE(t.exists);
    EXPECT_TRUE(t.format);
    ASSERT_EQ(t.rows.size(), n / 2);
    long double scale = 0;
    for (size_t k = 0; k < n; ++k)
        scale = std::max(scale, std::hypot(s.re[k], s.im[k]));
    for (size_t k = 1; k <= n / 2; ++k) {
        const auto& row = t.rows[k - 1];
        ASSERT_EQ(row.size(), 11u);
        const long double re = s.re[k], im = s.im[k], p = re * re + im * im;
        const long double N = n;
        const long double want[10] = {
            (long double)k, fs * (long double)k / N, p,          std::sqrt(p), re, im,
            p / N,          2 * std::sqrt(p) / N,    2 * re / N, 2 * im / N};
        const long double scales[10] = {0,         0,        scale * scale,     scale,
                                        scale,     scale,    scale * scale / N, scale / N,
                                        scale / N, scale / N};
        for (int c = 0; c < 10; ++c)
            ExpectCell(row[c], want[c], scales[c],
                       "row " + std::to_string(k) + " column " + std::to_string(c + 1));
        if (std::sqrt(p) > 1e-6L * scale) // the phase of rounding noise is arbitrary
            ExpectCell(row[10], re == 0 ? kPi / 2 : std::atan(im / re), 1,
                       "row " + std::to_string(k) + " phase");
    }
}

class RunTablesTest : public ::testing::Test {
protected:
    TempDir dir;
    fs::path input = dir.path() / "wave.txt";
};

TEST_F(RunTablesTest, ToneOnBinGivesItsAmplitudeAndEveryColumn) {
    const std::vector<double> x = Tone(256, 3.0, 2.0, 10, 0.5, 37);
    WriteColumn(input, x);
    const Result r = RunWith(OptionsFor(input, dir.path(), 512.0, true, true));
    EXPECT_EQ(r.result, RunResult::Normal);
    EXPECT_EQ(r.statuses, kCompleteRun);
    ExpectSpectrumTable(r.fft, x, 512.0);
    ASSERT_EQ(r.fft.rows.size(), 128u);
    EXPECT_NEAR(r.fft.rows[9][7], 2.0, 1e-6) << "amplitude at bin 10";
    EXPECT_NEAR(r.fft.rows[36][7], 0.5, 1e-6) << "amplitude at bin 37";
    EXPECT_NEAR(r.fft.rows[9][1], 20.0, 1e-12) << "bin 10 lies at 512*10/256 Hz";
    // Cut 0 to fs/2 keeps every bin: the inverse table gives back the input.
    ASSERT_EQ(r.ifft.rows.size(), 256u);
    for (size_t i = 0; i < x.size(); ++i) {
        EXPECT_EQ(r.ifft.rows[i][0], static_cast<double>(i));
        ExpectCell(r.ifft.rows[i][1], static_cast<long double>(i) / 512, 0, "time");
        ExpectCell(r.ifft.rows[i][2], x[i], 5, "x(t) " + std::to_string(i));
    }
    ASSERT_EQ(r.ziko.rows.size(), 129u) << "lags 0 to N/2";
    EXPECT_NE(r.ziko.text.find("      1.000000e+00\t\n"), std::string::npos);
    EXPECT_EQ(r.ziko.rows[0][2], 1.0);
    EXPECT_NEAR(r.ziko.rows[128][1], 128.0 / 512, 1e-12);
}

// The autocorrelation is the normalised inverse transform of |X(k)| of the cut spectrum.
TEST_F(RunTablesTest, AutocorrelationIsTheInverseOfTheAmplitudeSpectrum) {
    const std::vector<double> x = Tone(64, 1.0, 1.0, 3, 0.25, 11);
    WriteColumn(input, x);
    const Result r = RunWith(OptionsFor(input, dir.path(), 64.0, true, true));
    ASSERT_EQ(r.result, RunResult::Normal);
    const Spectrum s = ReferenceSpectrum(x);
    std::vector<long double> y(64, 0);
    for (int j = 0; j < 64; ++j)
        for (int k = 0; k < 64; ++k)
            y[j] += std::hypot(s.re[k], s.im[k]) * std::cos(2 * kPi * ((j * k) % 64) / 64) / 64;
    ASSERT_EQ(r.ziko.rows.size(), 33u);
    for (int j = 0; j <= 32; ++j) {
        EXPECT_EQ(r.ziko.rows[j][0], j);
        ExpectCell(r.ziko.rows[j][2], y[j] / y[0], 1, "lag " + std::to_string(j));
    }
}

struct CutCase {
    const char* what;
    double low, high;
    // The expected x(t) column from the two tones of the input and its mean.
    std::function<double(int i)> expected;
};

TEST_F(RunTablesTest, BandCutCases) {
    const int n = 128;
    const double fs = 256.0; // bin k lies at 2k Hz
    const std::vector<double> tone10 = Tone(n, 0.0, 2.0, 10);
    const std::vector<double> x = Tone(n, 4.0, 2.0, 10, 1.0, 40);
    WriteColumn(input, x);
    const std::vector<CutCase> cases = {
        {"0 to fs/2 keeps every bin", 0.0, fs / 2, [&](int i) { return x[i]; }},
        {"both limits 0 remove every bin", 0.0, 0.0, [](int) { return 4.0; }},
        {"low above high removes every bin", 100.0, 10.0, [](int) { return 4.0; }},
        {"a bin on both limits stays", 20.0, 20.0, [&](int i) { return 4.0 + tone10[i]; }},
        {"the band 0 to 50 Hz keeps bin 10 only", 0.0, 50.0,
         [&](int i) { return 4.0 + tone10[i]; }},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.what);
        CRunSettings o = OptionsFor(input, dir.path(), fs, true, false);
        o.m_dCutLow = c.low;
        o.m_dCutHigh = c.high;
        const Result r = RunWith(o);
        ASSERT_EQ(r.result, RunResult::Normal);
        EXPECT_NE(std::find(r.statuses.begin(), r.statuses.end(), "周波数カット実行中"),
                  r.statuses.end());
        ASSERT_EQ(r.ifft.rows.size(), static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            ExpectCell(r.ifft.rows[i][2], c.expected(i), 10, "row " + std::to_string(i));
    }
}

TEST_F(RunTablesTest, SamplingFrequencyZeroSkipsTheCutAndInvertsTheSamples) {
    const std::vector<double> x = Tone(32, 2.0, 1.0, 3);
    WriteColumn(input, x);
    const Result r = RunWith(OptionsFor(input, dir.path(), 0.0, true, false));
    ASSERT_EQ(r.result, RunResult::Normal);
    EXPECT_EQ(std::find(r.statuses.begin(), r.statuses.end(), "周波数カット実行中"),
              r.statuses.end());
    ASSERT_EQ(r.ifft.rows.size(), 32u);
    EXPECT_TRUE(std::isnan(r.ifft.rows[0][1])) << "0 / 0";
    EXPECT_TRUE(std::isinf(r.ifft.rows[1][1])) << "1 / 0";
    // The inverse transform of the mean-free samples themselves, plus the mean.
    long double mean = 0;
    for (double v : x)
        mean += v;
    mean /= 32;
    for (int i = 0; i < 32; ++i) {
        long double y = 0;
        for (int j = 0; j < 32; ++j)
            y += (x[j] - mean) * std::cos(2 * kPi * ((i * j) % 32) / 32);
        ExpectCell(r.ifft.rows[i][2], y / 32 + mean, 1, "row " + std::to_string(i));
    }
}

TEST_F(RunTablesTest, ConstantColumnGivesZeroSpectrumAndPhasePiOverTwo) {
    WriteColumn(input, std::vector<double>(64, 7.0));
    const Result r = RunWith(OptionsFor(input, dir.path(), 64.0, true, true));
    ASSERT_EQ(r.result, RunResult::Normal);
    ASSERT_EQ(r.fft.rows.size(), 32u);
    char row[512] = "";
    for (int k = 1; k <= 32; ++k) {
        std::string want;
        char cell[32];
        std::snprintf(cell, sizeof cell, "%18d\t", k);
        want += cell;
        std::snprintf(cell, sizeof cell, "%18e\t", 64.0 * k / 64);
        want += cell;
        for (int c = 0; c < 8; ++c) {
            std::snprintf(cell, sizeof cell, "%18e\t", 0.0);
            want += cell;
        }
        std::snprintf(cell, sizeof cell, "%18e\t", std::atan(1.0) * 2);
        want += cell;
        std::snprintf(row, sizeof row, "%s", Lines(r.fft.text)[k - 1].c_str());
        EXPECT_EQ(std::string(row), want) << "row " << k;
    }
    for (const auto& rowv : r.ifft.rows)
        EXPECT_EQ(rowv[2], 7.0);
    // Every magnitude is 0: the normalisation divides by zero, and the table is written.
    ASSERT_EQ(r.ziko.rows.size(), 33u);
    for (const auto& rowv : r.ziko.rows)
        EXPECT_TRUE(std::isnan(rowv[2]));
}

TEST_F(RunTablesTest, OneLineGivesAnEmptySpectrumTable) {
    WriteFile(input, "5\n");
    const Result r = RunWith(OptionsFor(input, dir.path(), 10.0, true, true));
    ASSERT_EQ(r.result, RunResult::Normal);
    ASSERT_TRUE(r.fft.exists);
    EXPECT_EQ(r.fft.text, "");
    ASSERT_EQ(r.ifft.rows.size(), 1u);
    EXPECT_EQ(r.ifft.rows[0], (std::vector<double>{0, 0, 5}));
    ASSERT_EQ(r.ziko.rows.size(), 1u);
    EXPECT_TRUE(std::isnan(r.ziko.rows[0][2])) << "the single mean-free sample is 0";
}

TEST_F(RunTablesTest, TwoLinesGiveTheNyquistBin) {
    WriteFile(input, "1\n3\n");
    const Result r = RunWith(OptionsFor(input, dir.path(), 10.0, false, false));
    ASSERT_EQ(r.result, RunResult::Normal);
    ASSERT_EQ(r.fft.rows.size(), 1u);
    // x' = -1, 1: X(1) = -1 - 1 = -2.
    EXPECT_EQ(r.fft.rows[0], (std::vector<double>{1, 5, 4, 2, -2, 0, 2, 2, -2, 0, 0}));
}

TEST_F(RunTablesTest, AThousandLinesAreAnalysedAsFiveHundredTwelve) {
    std::vector<double> x = Tone(1000, 1.0, 1.0, 7, 0.5, 60);
    for (size_t i = 512; i < x.size(); ++i)
        x[i] = 1e6; // must not reach the tables
    WriteColumn(input, x);
    const Result r = RunWith(OptionsFor(input, dir.path(), 100.0, true, false));
    ASSERT_EQ(r.result, RunResult::Normal);
    const std::vector<double> first(x.begin(), x.begin() + 512);
    ExpectSpectrumTable(r.fft, first, 100.0);
    ASSERT_EQ(r.ifft.rows.size(), 512u);
    for (int i = 0; i < 512; ++i)
        ExpectCell(r.ifft.rows[i][2], first[i], 2, "row " + std::to_string(i));
}

TEST_F(RunTablesTest, LineCountsFixN) {
    struct Case {
        std::string text;
        size_t n;
    };
    std::string lines1024;
    for (int i = 0; i < 1024; ++i)
        lines1024 += std::to_string(i % 7) + "\n";
    const std::vector<Case> cases = {
        {lines1024, 1024},
        {lines1024 + "3\n", 1024},
        {"1\n2\n3", 2}, // the last line without its line end is not counted
        {"1 2\n3 4\n5 6\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        WriteFile(input, c.text);
        const Result r = RunWith(OptionsFor(input, dir.path(), 8.0, true, false));
        ASSERT_EQ(r.result, RunResult::Normal);
        EXPECT_EQ(r.ifft.rows.size(), c.n);
        EXPECT_EQ(r.fft.rows.size(), c.n / 2);
    }
}

TEST_F(RunTablesTest, AColumnOutsideTheFileGivesAZeroSeries) {
    WriteColumns(input, {{1, 5}, {2, 6}, {3, 9}, {4, 1}});
    for (int column : {3, 0, -1}) {
        SCOPED_TRACE(column);
        CRunSettings o = OptionsFor(input, dir.path(), 4.0, true, false);
        o.m_nRetu = column;
        const Result r = RunWith(o);
        ASSERT_EQ(r.result, RunResult::Normal);
        ASSERT_EQ(r.fft.rows.size(), 2u);
        for (const auto& row : r.fft.rows)
            for (int c = 2; c < 10; ++c)
                EXPECT_EQ(row[c], 0.0);
        for (const auto& row : r.ifft.rows)
            EXPECT_EQ(row[2], 0.0);
    }
    // Column 2 exists: the same file gives a spectrum.
    CRunSettings o = OptionsFor(input, dir.path(), 4.0, false, false);
    o.m_nRetu = 2;
    const Result r = RunWith(o);
    ExpectSpectrumTable(r.fft, {5, 6, 9, 1}, 4.0);
}

// The checkboxes choose the cells; a row with none ticked is an empty line.
TEST_F(RunTablesTest, TickedColumnsMakeTheRow) {
    WriteColumn(input, Tone(16, 0.0, 1.0, 2));
    struct Case {
        const char* what;
        std::vector<int> ticks; // 1-based spectrum columns
        std::function<std::string(int k)> row;
    };
    char cell[32];
    const std::vector<Case> cases = {
        {"line number only",
         {1},
         [&](int k) {
             std::snprintf(cell, sizeof cell, "%18d\t", k);
             return std::string(cell);
         }},
        {"frequency and line number, in table order",
         {2, 1},
         [&](int k) {
             std::string s;
             std::snprintf(cell, sizeof cell, "%18d\t", k);
             s += cell;
             std::snprintf(cell, sizeof cell, "%18e\t", 16.0 * k / 16);
             return s + cell;
         }},
        {"none", {}, [](int) { return std::string(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRunSettings o = OptionsFor(input, dir.path(), 16.0, false, false);
        std::fill(std::begin(o.m_bFFTColumns), std::end(o.m_bFFTColumns), false);
        for (int t : c.ticks)
            o.m_bFFTColumns[t - 1] = true;
        const Result r = RunWith(o);
        std::string want;
        for (int k = 1; k <= 8; ++k)
            want += c.row(k) + "\n";
        EXPECT_EQ(r.fft.text, want);
    }
}

// Each cell reads its tick when it is written: unticking a column mid-table changes the
// rows from then on.
TEST_F(RunTablesTest, ACheckboxIsReadForEveryCell) {
    WriteColumn(input, Tone(256, 0.0, 1.0, 5));
    CRunSettings o = OptionsFor(input, dir.path(), 256.0, false, false);
    int rows = 0;
    const Result r = RunWith(o, [&](CRecordingBatchRun& run) {
        run.atProgress = [&](CRecordingBatchRun& d, int) {
            if (++rows == 50)
                d.FFTRun().Tick(Column::FftHz).SetFixed(false); // before row 50's cells
        };
    });
    ASSERT_EQ(r.result, RunResult::Normal);
    ASSERT_EQ(r.fft.rows.size(), 128u);
    EXPECT_TRUE(r.fft.format);
    for (size_t k = 1; k <= 128; ++k)
        EXPECT_EQ(r.fft.rows[k - 1].size(), k < 50 ? 11u : 10u) << "row " << k;
}

// On several threads every table is byte for byte the one-thread table, with the same status
// texts and progress positions and the same numbers kept for the result view, at sizes below
// and above a block and for thread counts that divide the blocks or not.
// Also with every tick read from a live source, as the dialog's checkboxes are: the later
// stages' tables are then formatted in their turn, only the transforms gone ahead.
TEST_F(RunTablesTest, ThreadsGiveTheOneThreadTables) {
    bool ticked[kColumnCount];
    for (const ColumnInfo& c : kColumns)
        ticked[ColumnIndex(c.column)] = true;
    for (int lines : {64, 5000, 70000}) {
        std::vector<std::vector<double>> rows;
        const std::vector<double> x = Tone(lines, 0.7, 1.0, 9, 0.3, 70);
        for (int i = 0; i < lines; ++i)
            rows.push_back({i * 0.001, x[static_cast<size_t>(i)]});
        WriteColumns(input, rows);
        std::string want[3];
        std::vector<std::string> wantStatus;
        std::vector<int> wantProgress;
        std::shared_ptr<const CViewData> wantView;
        for (const auto& [threads, live] :
             {std::pair{1, false}, {2, false}, {3, false}, {8, false}, {2, true}, {8, true}}) {
            SCOPED_TRACE(std::to_string(lines) + " lines, " + std::to_string(threads) + " threads" +
                         (live ? ", live ticks" : ""));
            CRunSettings o = OptionsFor(input, dir.path(), 1000.0, true, true);
            o.m_nRetu = 2;
            CRecordingBatchRun run;
            run.FFTRun().SetThreads(threads);
            run.FFTRun().KeepViewData(true);
            run.Prepare(o);
            if (live)
                for (const ColumnInfo& c : kColumns)
                    run.FFTRun().Tick(c.column).Bind(
                        [](const void* t) { return *static_cast<const bool*>(t); },
                        &ticked[ColumnIndex(c.column)]);
            ASSERT_EQ(run.Run(), RunResult::Normal);
            const std::string got[3] = {ReadFile(o.m_strFFT), ReadFile(o.m_strIFFT),
                                        ReadFile(o.m_strZIKO)};
            const std::shared_ptr<const CViewData> view = run.FFTRun().GetViewData();
            ASSERT_NE(view, nullptr);
            if (threads == 1) {
                for (int t = 0; t < 3; ++t)
                    want[t] = got[t];
                wantStatus = run.statuses;
                wantProgress = run.progress;
                wantView = view;
                continue;
            }
            auto same = [](const auto& a, const auto& b) {
                return a.size() == b.size() &&
                       std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0;
            };
            EXPECT_TRUE(same(view->series, wantView->series));
            EXPECT_TRUE(same(view->spectrum, wantView->spectrum));
            EXPECT_TRUE(same(view->reconstructed, wantView->reconstructed));
            EXPECT_TRUE(same(view->autocorr, wantView->autocorr));
            for (int t = 0; t < 3; ++t)
                EXPECT_TRUE(got[t] == want[t]) << "table " << t;
            EXPECT_EQ(run.statuses, wantStatus);
            EXPECT_EQ(run.progress, wantProgress);
        }
    }
}

// The threads of this process alive now.
int ThreadsAlive() {
    int n = 0;
    for ([[maybe_unused]] const auto& t : fs::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// A run of n threads has n - 1 threads beside its own at any time: the reader, the engine and
// the formatters borrow one pool. Runs at once on one shared pool give the one-thread tables.
TEST_F(RunTablesTest, ARunBorrowsOnePoolOfItsThreadCount) {
    WriteColumn(input, Tone(1 << 16, 0.2, 1.0, 5)); // read in pieces, every stage spread
    CRunSettings o = OptionsFor(input, dir.path(), 256.0, true, true);
    std::string want[3];
    {
        CRecordingBatchRun run;
        run.Prepare(o);
        ASSERT_EQ(run.Run(), RunResult::Normal);
        want[0] = ReadFile(o.m_strFFT), want[1] = ReadFile(o.m_strIFFT);
        want[2] = ReadFile(o.m_strZIKO);
    }
    // ThreadSanitizer's runtime starts a helper thread of its own at the process's first thread
    // start: one started and joined here keeps it out of the count.
    std::thread([] {}).join();
    for (int threads : {3, 8}) {
        SCOPED_TRACE(threads);
        const int before = ThreadsAlive();
        int most = 0;
        CRecordingBatchRun run;
        run.FFTRun().SetThreads(threads);
        run.Prepare(o);
        run.atStatus = [&](CRecordingBatchRun&, const std::string&) {
            most = std::max(most, ThreadsAlive());
        };
        run.atProgress = [&](CRecordingBatchRun&, int) { most = std::max(most, ThreadsAlive()); };
        ASSERT_EQ(run.Run(), RunResult::Normal);
        EXPECT_LE(most - before, threads - 1);
        EXPECT_TRUE(ReadFile(o.m_strFFT) == want[0]);
    }
    CWorkerPool shared(6);
    std::vector<std::jthread> runs;
    RunResult results[3] = {};
    for (int i = 0; i < 3; ++i) {
        CRunSettings mine = o;
        for (std::string* path : {&mine.m_strFFT, &mine.m_strIFFT, &mine.m_strZIKO})
            *path += std::to_string(i);
        runs.emplace_back([&results, i, mine, &shared] {
            CRecordingBatchRun run;
            run.FFTRun().SetThreads(4, &shared);
            run.Prepare(mine);
            results[i] = run.Run();
        });
    }
    runs.clear(); // joined
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(results[i], RunResult::Normal);
        EXPECT_TRUE(ReadFile(o.m_strFFT + std::to_string(i)) == want[0]) << i;
        EXPECT_TRUE(ReadFile(o.m_strIFFT + std::to_string(i)) == want[1]) << i;
        EXPECT_TRUE(ReadFile(o.m_strZIKO + std::to_string(i)) == want[2]) << i;
    }
}

// On several threads a stop still ends a table after its last complete row (no formatted
// row past it reaches the file), and a tick changed during a table counts from a block on:
// the rows before it keep the column, every row after the block without it.
TEST_F(RunTablesTest, ThreadsStopAfterTheLastRowAndTakeTicksByBlock) {
    WriteColumn(input, Tone(1 << 17, 0.0, 1.0, 5));
    for (int stopRow : {1, 3000, 40000}) {
        SCOPED_TRACE(stopRow);
        CRunSettings o = OptionsFor(input, dir.path(), 256.0, true, true);
        CRecordingBatchRun run;
        run.FFTRun().SetThreads(4);
        run.Prepare(o);
        std::string stage;
        int rows = 0;
        run.atStatus = [&](CRecordingBatchRun&, const std::string& s) { stage = s; };
        run.atProgress = [&](CRecordingBatchRun& r, int) {
            if (stage == "FFT出力中" && ++rows == stopRow)
                r.FFTRun().RequestStop();
        };
        EXPECT_EQ(run.Run(), RunResult::StoppedIDFT);
        const Table t = ReadTable(o.m_strFFT);
        EXPECT_TRUE(t.format);
        ASSERT_EQ(t.rows.size(), static_cast<size_t>(stopRow - 1));
        EXPECT_FALSE(fs::exists(o.m_strIFFT));
    }
    CRunSettings o = OptionsFor(input, dir.path(), 256.0, false, false);
    CRecordingBatchRun run;
    run.FFTRun().SetThreads(4);
    run.Prepare(o);
    int rows = 0;
    run.atProgress = [&](CRecordingBatchRun& r, int) {
        if (++rows == 10000)
            r.FFTRun().Tick(Column::FftHz).SetFixed(false);
    };
    ASSERT_EQ(run.Run(), RunResult::Normal);
    const Table t = ReadTable(o.m_strFFT);
    ASSERT_EQ(t.rows.size(), 65536u);
    EXPECT_TRUE(t.format);
    size_t first10 = 0;
    while (first10 < t.rows.size() && t.rows[first10].size() == 11)
        ++first10;
    EXPECT_GE(first10, 9999u) << "rows before the change keep the column";
    for (size_t k = first10; k < t.rows.size(); ++k)
        ASSERT_EQ(t.rows[k].size(), 10u) << "row " << k + 1 << ": one change, from one row on";
}

TEST_F(RunTablesTest, ProgressRunsFromTheFirstRowToOneHundred) {
    WriteColumn(input, Tone(64, 0.0, 1.0, 5));
    CRecordingBatchRun run;
    run.Prepare(OptionsFor(input, dir.path(), 64.0, true, true));
    run.Run();
    // 32 spectrum rows (200k/64 for k = 1..32), then 33 autocorrelation rows (j = 0..32).
    std::vector<int> want;
    for (int k = 1; k <= 32; ++k)
        want.push_back(200 * k / 64);
    for (int j = 0; j <= 32; ++j)
        want.push_back(200 * j / 64);
    EXPECT_EQ(run.progress, want);
}

} // namespace

namespace {
// The repository's sample file has its three tones on bins 200, 480 and 1200.
TEST(SampleData, PeaksWhereTheReadmeSaysTheyAre) {
    TempDir dir;
    // QUAVIO_TEST_DATA_DIR is tests/analysis/data of the repository.
    const fs::path sample =
        fs::path(QUAVIO_TEST_DATA_DIR).parent_path().parent_path().parent_path() / "data" /
        "sample.txt";
    ASSERT_TRUE(fs::exists(sample));
    CRunSettings o = OptionsFor(sample, dir.path(), 1024.0, false, false);
    o.m_nRetu = 2;
    CRecordingBatchRun run;
    run.Prepare(o);
    ASSERT_EQ(run.Run(), RunResult::Normal);
    const Table t = ReadTable(o.m_strFFT);
    ASSERT_EQ(t.rows.size(), 2048u);
    for (const auto& row : t.rows) {
        const int k = static_cast<int>(row[0]);
        const double want = k == 200 ? 1.0 : k == 480 ? 0.5 : k == 1200 ? 0.25 : 0.0;
        EXPECT_NEAR(row[7], want, 1e-6) << "row " << k;
    }
}
} // namespace
