// The batch program as scripts use it: its options, its status texts on standard error, its
// exit codes, and Ctrl+C, SIGTERM and SIGHUP as Stop answered Yes.
#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

#include "../RunHarness.h"

using namespace quavio::test;

namespace {

class BatchTest : public ::testing::Test {
protected:
    TempDir dir;
    fs::path input = dir.path() / "wave.txt";
    void SetUp() override { WriteColumn(input, Tone(256, 1.0, 1.0, 9, 0.3, 70)); }
    // The spectrum table of the input with --hz 256, as a reference.
    void WriteReference() {
        ASSERT_EQ(RunBatchExe({"--hz", "256", "--fft-out", (dir.path() / "wave_FFT.d.ref").string(),
                               input.string()}),
                  0);
    }
};

TEST_F(BatchTest, HelpListsTheOptionsAndEveryExitCode) {
    std::string err;
    // --help writes to standard output; read it through a file.
    const fs::path out = dir.path() / "help.txt";
    const std::string cmd = std::string(QUAVIO_BATCH) + " --help > '" + out.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string help = ReadFile(out);
    for (const char* option :
         {"--column N", "--hz HZ", "--cut-low HZ", "--cut-high HZ", "--ifft", "--ziko",
          "--fft-out PATH", "--ifft-out PATH", "--ziko-out PATH", "--fft-columns LIST",
          "--ifft-columns LIST", "--ziko-columns LIST", "--help"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    for (RunResult r :
         {RunResult::Normal, RunResult::CannotOpen, RunResult::BadFile, RunResult::ReadError,
          RunResult::NoDataMemory, RunResult::NoEngineMemory, RunResult::FFTWriteError,
          RunResult::IFFTWriteError, RunResult::ZikoWriteError, RunResult::StoppedIDFT,
          RunResult::StoppedZiko}) {
        char line[256];
        std::snprintf(line, sizeof line, "  %2d  %s\n", BatchExitCode(r), RunResultText(r));
        EXPECT_NE(help.find(line), std::string::npos) << line;
    }
}

TEST_F(BatchTest, ExitCodesAreDistinctAndZeroOnlyForANormalEnd) {
    std::set<int> codes = {kBatchExitInternal, kBatchExitUsage};
    for (RunResult r :
         {RunResult::CannotOpen, RunResult::BadFile, RunResult::ReadError, RunResult::NoDataMemory,
          RunResult::NoEngineMemory, RunResult::FFTWriteError, RunResult::IFFTWriteError,
          RunResult::ZikoWriteError, RunResult::StoppedIDFT, RunResult::StoppedZiko}) {
        EXPECT_NE(BatchExitCode(r), 0);
        EXPECT_TRUE(codes.insert(BatchExitCode(r)).second) << RunResultText(r);
    }
    EXPECT_EQ(BatchExitCode(RunResult::Normal), 0);
    // The stops before the spectrum stage are told as a stop in it.
    for (RunResult r : {RunResult::StoppedOpen, RunResult::StoppedCount, RunResult::StoppedRead}) {
        EXPECT_EQ(BatchExitCode(r), BatchExitCode(RunResult::StoppedIDFT));
        EXPECT_STREQ(RunResultText(r), RunResultText(RunResult::StoppedIDFT));
    }
}

struct ExitCase {
    const char* what;
    std::vector<std::string> args; // "IN" stands for the input, "DIR" for the folder
    int code;
    std::string last; // the final status (or the last line, for wrong options)
    std::vector<std::string> files;
    std::string reason = ""; // the line after it that names a file and the system's reason
};

TEST_F(BatchTest, ExitCodesOfRuns) {
    const std::string missing = "DIR/no/such/dir/t.d";
    const std::vector<ExitCase> cases = {
        {"default tables",
         {"--hz", "256", "--ifft", "--ziko", "IN"},
         0,
         "正常終了",
         {"wave.txt", "wave_FFT.d", "wave_FZIKO.d", "wave_IFFT.d"}},
        {"spectrum only", {"IN"}, 0, "正常終了", {"wave.txt", "wave_FFT.d"}},
        {"no spectrum table", {"--fft-out", "", "IN"}, 0, "正常終了", {"wave.txt"}},
        {"missing input",
         {"DIR/none.txt"},
         3,
         "ファイルが開きません",
         {"wave.txt"},
         "quavio-batch: DIR/none.txt: No such file or directory"},
        {"spectrum table fails",
         {"--fft-out", missing, "IN"},
         8,
         "FFTデータ書き込み中にエラーが発生したので計算を止めます",
         {"wave.txt"},
         "quavio-batch: " + missing + ": No such file or directory"},
        {"spectrum table on a full disk",
         {"--fft-out", "/dev/full", "IN"},
         8,
         "FFTデータ書き込み中にエラーが発生したので計算を止めます",
         {"wave.txt"},
         "quavio-batch: /dev/full: No space left on device"},
        {"inverse table fails",
         {"--ifft", "--ifft-out", "", "IN"},
         9,
         "IFFTデータ書き込み中にエラーが発生したので計算を止めます",
         {"wave.txt", "wave_FFT.d"}},
        {"autocorrelation table fails",
         {"--ziko", "--ziko-out", "/dev/full", "IN"},
         10,
         "自己相関関数データ書き込み中にエラーが発生したので計算を止めます",
         {"wave.txt", "wave_FFT.d"},
         "quavio-batch: /dev/full: No space left on device"},
        {"column below 1", {"--column", "0", "IN"}, 2, "(see quavio-batch --help)", {"wave.txt"}},
        {"a table that names the input file",
         {"--fft-out", "IN", "IN"},
         2,
         "(see quavio-batch --help)",
         {"wave.txt"}},
        {"two tables that name the same file",
         {"--ziko", "--ziko-out", "DIR/wave_FFT.d", "IN"},
         2,
         "(see quavio-batch --help)",
         {"wave.txt"}},
        {"a table path for several inputs",
         {"--fft-out", "DIR/t.d", "IN", "IN"},
         2,
         "(see quavio-batch --help)",
         {"wave.txt"}},
        {"two tables to standard output",
         {"--ifft", "--fft-out", "-", "--ifft-out", "-", "IN"},
         2,
         "(see quavio-batch --help)",
         {"wave.txt"}},
        {"unknown option", {"--fast", "IN"}, 2, "(see quavio-batch --help)", {"wave.txt"}},
        {"no input", {"--hz", "5"}, 2, "(see quavio-batch --help)", {"wave.txt"}},
        {"the same input twice", {"IN", "IN"}, 2, "(see quavio-batch --help)", {"wave.txt"}},
        {"not a number", {"--hz", "1,5", "IN"}, 2, "(see quavio-batch --help)", {"wave.txt"}},
        {"column out of range",
         {"--fft-columns", "1,12", "IN"},
         2,
         "(see quavio-batch --help)",
         {"wave.txt"}},
        {"missing value", {"IN", "--column"}, 2, "(see quavio-batch --help)", {"wave.txt"}},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& f : ListFiles(dir.path()))
            if (f != "wave.txt")
                fs::remove(dir.path() / f);
        std::vector<std::string> args;
        for (std::string a : c.args) {
            if (a == "IN")
                a = input.string();
            else if (a.rfind("DIR", 0) == 0)
                a = dir.str() + a.substr(3);
            args.push_back(a);
        }
        std::string err;
        EXPECT_EQ(RunBatchExe(args, &err), c.code) << err;
        auto lines = Lines(err);
        ASSERT_FALSE(lines.empty());
        std::string reason = c.reason;
        if (reason.find("DIR") != std::string::npos)
            reason.replace(reason.find("DIR"), 3, dir.str());
        if (!reason.empty()) {
            EXPECT_EQ(lines.back(), reason);
            lines.pop_back();
            ASSERT_FALSE(lines.empty());
        }
        EXPECT_EQ(lines.back(), c.last);
        auto files = ListFiles(dir.path());
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, c.files);
    }
    EXPECT_EQ(ReadTable(input).rows.size(), 256u) << "the input file is as it was";
}

TEST_F(BatchTest, StatusTextsAreReportedInOrder) {
    std::string err;
    ASSERT_EQ(RunBatchExe({"--hz", "256", "--ifft", "--ziko", input.string()}, &err), 0);
    EXPECT_EQ(Lines(err), kCompleteRun);
}

TEST_F(BatchTest, OptionsSetTheRun) {
    // Cut limits, chosen columns and the defaults that derive from the input's name.
    std::string err;
    ASSERT_EQ(RunBatchExe({"--hz", "256", "--cut-low", "0", "--cut-high", "0", "--ifft",
                           "--ifft-columns", "3", "--fft-columns", "1,2,8", input.string()},
                          &err),
              0)
        << err;
    const Table fft = ReadTable(dir.path() / "wave_FFT.d");
    ASSERT_EQ(fft.rows.size(), 128u);
    EXPECT_EQ(fft.rows[8].size(), 3u);
    EXPECT_EQ(fft.rows[8][0], 9);
    EXPECT_EQ(fft.rows[8][1], 9) << "256 Hz over 256 samples: 1 Hz a bin";
    EXPECT_NEAR(fft.rows[8][2], 1.0, 1e-6);
    const Table ifft = ReadTable(dir.path() / "wave_IFFT.d");
    ASSERT_EQ(ifft.rows.size(), 256u);
    for (const auto& row : ifft.rows) {
        ASSERT_EQ(row.size(), 1u);
        EXPECT_NEAR(row[0], 1.0, 1e-9) << "every bin cut: the mean";
    }
    // --cut-high defaults to half the sampling frequency: every bin kept.
    ASSERT_EQ(RunBatchExe({"--hz", "256", "--ifft", input.string()}, &err), 0);
    const Table kept = ReadTable(dir.path() / "wave_IFFT.d");
    const std::vector<double> x = Tone(256, 1.0, 1.0, 9, 0.3, 70);
    for (size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(kept.rows[i][2], x[i], 1e-5);
}

// Runs the batch program with args in folder cwd, text on its standard input; its exit code,
// with its standard output and error.
int RunBatchIO(const std::vector<std::string>& args, const fs::path& cwd, const std::string& in,
               std::string& out, std::string& err) {
    const fs::path dir = cwd;
    const fs::path inFile = dir / ".stdin", outFile = dir / ".stdout", errFile = dir / ".stderr";
    WriteFile(inFile, in);
    std::string cmd =
        "cd '" + cwd.string() + "' && cat '" + inFile.string() + "' | " + QUAVIO_BATCH;
    for (const std::string& a : args)
        cmd += " '" + a + "'";
    cmd += " > '" + outFile.string() + "' 2> '" + errFile.string() + "'";
    const int status = std::system(cmd.c_str());
    out = ReadFile(outFile);
    err = ReadFile(errFile);
    for (const fs::path& p : {inFile, outFile, errFile})
        fs::remove(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The batch program as the shell's other tools: --version, --opt=value, "-" for standard input
// and output, a warning for a column beyond the file, valid tiny numbers.
TEST_F(BatchTest, ShellConventions) {
    std::string out, err;
    ASSERT_EQ(RunBatchIO({"--version"}, dir.path(), "", out, err), 0);
    EXPECT_EQ(Lines(out).at(0), "quavio-batch 1.1.2.0");

    // --opt=value is --opt value: the same table.
    ASSERT_EQ(
        RunBatchIO({"--hz", "256", "--fft-columns", "1,8", "--fft-out", "b.d", input.string()},
                   dir.path(), "", out, err),
        0);
    ASSERT_EQ(RunBatchIO({"--hz=256", "--fft-columns=1,8", "--fft-out=a.d", input.string()},
                         dir.path(), "", out, err),
              0);
    EXPECT_EQ(ReadFile(dir.path() / "a.d"), ReadFile(dir.path() / "b.d"));
    const std::string table = ReadFile(dir.path() / "b.d");

    // Standard input in, the spectrum table on standard output, the status texts apart.
    ASSERT_EQ(RunBatchIO({"--hz", "256", "--fft-columns", "1,8", "--fft-out", "-", "-"}, dir.path(),
                         ReadFile(input), out, err),
              0)
        << err;
    EXPECT_EQ(out, table);
    EXPECT_EQ(Lines(err).back(), "正常終了");
    // Default names for standard input, in the current folder.
    ASSERT_EQ(RunBatchIO({"--hz", "256", "--fft-columns", "1,8", "-"}, dir.path(), ReadFile(input),
                         out, err),
              0);
    EXPECT_EQ(ReadFile(dir.path() / "stdin_FFT.d"), table);
    EXPECT_EQ(out, "");

    // A column beyond the file: zeros as before, and a warning that names the file's columns.
    ASSERT_EQ(
        RunBatchIO({"--column", "3", "--fft-out", "", input.string()}, dir.path(), "", out, err),
        0);
    EXPECT_NE(err.find("column 3 is beyond the file's 1 column"), std::string::npos) << err;
    // A subnormal sampling frequency is a number.
    EXPECT_EQ(
        RunBatchIO({"--hz", "1e-310", "--fft-out", "", input.string()}, dir.path(), "", out, err),
        0)
        << err;
}

// --help and --version to a standard output that cannot take them (a full disk, a closed
// output) end with the reason and a non-zero exit code.
TEST_F(BatchTest, UsageAndVersionToAFailingOutputFail) {
    const fs::path errFile = dir.path() / "err.txt";
    for (const char* option : {"--help", "--version"})
        for (const auto& [redirect, reason] : {std::pair{"> /dev/full", "No space left on device"},
                                               std::pair{">&-", "Bad file descriptor"}}) {
            SCOPED_TRACE(std::string(option) + " " + redirect);
            const std::string cmd = std::string(QUAVIO_BATCH) + " " + option + " " + redirect +
                                    " 2> '" + errFile.string() + "'";
            const int status = std::system(cmd.c_str());
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), kBatchExitInternal);
            EXPECT_EQ(ReadFile(errFile),
                      std::string("quavio-batch: standard output: ") + reason + "\n");
        }
}

// Runs "quavio-batch <line>" through the shell in folder cwd (for redirections); its exit code,
// with its standard error in err.
int RunBatchShell(const std::string& line, const fs::path& cwd, std::string& err) {
    const fs::path errFile = cwd / ".stderr";
    const std::string cmd = "cd '" + cwd.string() + "' && " + QUAVIO_BATCH + " " + line + " 2> '" +
                            errFile.string() + "'";
    const int status = std::system(cmd.c_str());
    err = ReadFile(errFile);
    fs::remove(errFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every output is checked against the input and the other outputs in every form they can take:
// the file behind a regular standard input, descriptors of /proc and /dev/fd, the picture. A
// closed standard output is a bad descriptor, not a missing file.
TEST_F(BatchTest, OutputsThatNameTheInputInAnyFormAreRefused) {
    fs::create_symlink("wave.txt", dir.path() / "p.svg");
    const std::string before = ReadFile(input);
    const struct {
        const char* what;
        std::string line;
        int code;
        std::string message; // a line of the standard error
    } cases[] = {
        {"a table over the file behind standard input", "--fft-out wave.txt - < wave.txt", 2,
         "quavio-batch: --fft-out wave.txt names the input file standard input: its data would "
         "be lost"},
        {"standard input's descriptor as a table", "--fft-out /dev/fd/0 wave.txt < wave.txt", 2,
         "quavio-batch: --fft-out /dev/fd/0 names the input file wave.txt: its data would be "
         "lost"},
        {"the input through /proc/self/fd", "--fft-out wave.txt /proc/self/fd/3 3< wave.txt", 2,
         "quavio-batch: --fft-out wave.txt names the input file /proc/self/fd/3: its data would "
         "be lost"},
        {"the picture through a link to the input", "--plot p.svg wave.txt", 2,
         "quavio-batch: --plot p.svg names the input file wave.txt: its data would be lost"},
        {"the picture over a table", "--fft-out t.svg --plot t.svg wave.txt", 2,
         "quavio-batch: --plot t.svg names the same file as --fft-out t.svg"},
        {"the overlay picture through a link to an input",
         "--fft-out '' --plot-overlay p.svg wave.txt wave.txt", 2,
         "quavio-batch: --plot-overlay p.svg names the input file wave.txt: its data would be "
         "lost"},
        {"the overlay picture over the picture", "--plot t.svg --plot-overlay t.svg wave.txt", 2,
         "quavio-batch: --plot-overlay t.svg names the same file as --plot t.svg"},
        {"a table to a closed standard output", "--fft-out - wave.txt >&-",
         BatchExitCode(RunResult::FFTWriteError),
         "quavio-batch: standard output: Bad file descriptor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string err;
        EXPECT_EQ(RunBatchShell(c.line, dir.path(), err), c.code) << err;
        const auto lines = Lines(err);
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.message), lines.end()) << err;
        if (c.code == 2) {
            EXPECT_EQ(lines.back(), "(see quavio-batch --help)");
        }
        EXPECT_EQ(ReadFile(input), before);
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"p.svg", "wave.txt"}));
        EXPECT_TRUE(fs::is_symlink(dir.path() / "p.svg"));
    }
}

// A full disk: the table and the picture fail with the file's name and the system's reason,
// and the previous files stay as they were.
TEST_F(BatchTest, AFullDiskLeavesThePreviousTableAndPicture) {
    FullDisk disk(dir.path() / "disk");
    if (!disk.Mounted())
        GTEST_SKIP() << "a full disk needs root and a tmpfs mount";
    const fs::path table = disk.path() / "t.d", picture = disk.path() / "p.png";
    WriteFile(table, "old table\n");
    WriteFile(picture, "old picture\n");
    disk.Fill();
    std::string err;
    EXPECT_EQ(RunBatchExe({"--fft-out", table.string(), input.string()}, &err),
              BatchExitCode(RunResult::FFTWriteError));
    EXPECT_EQ(Lines(err).back(), "quavio-batch: " + table.string() + ": No space left on device");
    EXPECT_EQ(ReadFile(table), "old table\n");
    EXPECT_EQ(RunBatchExe({"--fft-out", "", "--plot", picture.string(), input.string()}, &err),
              kBatchExitInternal);
    EXPECT_NE(err.find("quavio-batch: " + picture.string() + ": No space left on device"),
              std::string::npos)
        << err;
    EXPECT_EQ(ReadFile(picture), "old picture\n");
    auto files = ListFiles(disk.path());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{".filler", "p.png", "t.d"}));
}

// Several inputs: each runs with its own derived table names, N at once with -j; one line per
// file tells how it ended, and the exit code is the highest.
TEST_F(BatchTest, SeveralInputsRunEachWithTheirOwnTables) {
    WriteReference();
    const std::vector<std::string> names = {"a.txt", "b.txt", "c.txt"};
    for (const std::string& n : names)
        fs::copy_file(input, dir.path() / n);
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        std::string out, err;
        const int code =
            RunBatchIO({"-j", jobs, "--hz", "256", "a.txt", "none.txt", "b.txt", "c.txt"},
                       dir.path(), "", out, err);
        EXPECT_EQ(code, BatchExitCode(RunResult::CannotOpen));
        auto lines = Lines(err);
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(lines,
                  (std::vector<std::string>{"a.txt: 正常終了", "b.txt: 正常終了", "c.txt: 正常終了",
                                            "none.txt: ファイルが開きません",
                                            "quavio-batch: none.txt: No such file or directory"}));
        for (const char* n : {"a", "b", "c"})
            EXPECT_EQ(ReadFile(dir.path() / (std::string(n) + "_FFT.d")),
                      ReadFile(dir.path() / "wave_FFT.d.ref"))
                << n;
    }
}

// --peaks lists the largest peaks on standard output and --plot draws the spectrum page, PNG
// or SVG by the extension, read back by independent readers.
TEST_F(BatchTest, PeaksAndPlotOfTheSample) {
    const fs::path sample =
        fs::path(QUAVIO_TEST_DATA_DIR).parent_path().parent_path().parent_path() / "data" /
        "sample.txt";
    std::string out, err;
    ASSERT_EQ(RunBatchIO({"--column", "2", "--hz", "1024", "--fft-out", "", "--peaks", "3",
                          "--plot", "spectrum.png", sample.string()},
                         dir.path(), "", out, err),
              0)
        << err;
    const auto lines = Lines(out);
    ASSERT_EQ(lines.size(), 4u) << out;
    EXPECT_EQ(lines[0], "frequency\tamplitude\tbin\tvalue");
    const double want[3][3] = {{50, 1.0, 200}, {120, 0.5, 480}, {300, 0.25, 1200}};
    for (int i = 0; i < 3; ++i) {
        double f = 0, a = 0, b = 0;
        ASSERT_EQ(
            std::sscanf(lines[static_cast<size_t>(i + 1)].c_str(), "%lf\t%lf\t%lf", &f, &a, &b), 3);
        EXPECT_NEAR(f, want[i][0], 1e-6);
        EXPECT_NEAR(a, want[i][1], 1e-6);
        EXPECT_EQ(b, want[i][2]);
    }
    const fs::path png = dir.path() / "spectrum.png";
    ASSERT_TRUE(fs::exists(png));
    const std::string identify = "identify -format '%m %w %h' '" + png.string() + "' > '" +
                                 (dir.path() / "id.txt").string() + "'";
    ASSERT_EQ(std::system(identify.c_str()), 0);
    EXPECT_EQ(ReadFile(dir.path() / "id.txt"), "PNG 1000 600");

    ASSERT_EQ(RunBatchIO({"--column", "2", "--hz", "1024", "--fft-out", "", "--db", "--log-x",
                          "--plot", "spectrum.svg", sample.string()},
                         dir.path(), "", out, err),
              0)
        << err;
    const std::string lint = "xmllint --noout '" + (dir.path() / "spectrum.svg").string() + "'";
    EXPECT_EQ(std::system(lint.c_str()), 0);
    EXPECT_EQ(RunBatchIO({"--plot", "spectrum.jpg", sample.string()}, dir.path(), "", out, err),
              kBatchExitUsage);
}

// --plot-overlay draws the spectra of several inputs over one another, in input order, each
// named after its input in the legend; a failed run is left out with a warning and its exit
// code kept. One input gives the --plot picture.
TEST_F(BatchTest, PlotOverlayDrawsEachInputsSpectrum) {
    WriteColumn(dir.path() / "a.txt", Tone(256, 0.0, 1.0, 9, 0.0, 0));
    WriteColumn(dir.path() / "b.txt", Tone(256, 0.0, 0.5, 40, 0.0, 0));
    const std::string warning =
        "quavio-batch: none.txt: warning: its run failed; left out of the --plot-overlay picture";
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        std::string out, err;
        EXPECT_EQ(RunBatchIO({"-j", jobs, "--hz", "256", "--fft-out", "", "--plot-overlay", "o.svg",
                              "a.txt", "none.txt", "b.txt"},
                             dir.path(), "", out, err),
                  BatchExitCode(RunResult::CannotOpen));
        EXPECT_EQ(Lines(err).back(), warning) << err;
        const std::string svg = ReadFile(dir.path() / "o.svg");
        std::vector<size_t> paths;
        for (size_t at = svg.find("<path"); at != std::string::npos; at = svg.find("<path", at + 1))
            paths.push_back(at);
        EXPECT_EQ(paths.size(), 2u);
        // The legend: a's curve first, then b's, and nothing of the failed input.
        const size_t a = svg.rfind(">a.txt<"), b = svg.rfind(">b.txt<");
        ASSERT_NE(a, std::string::npos) << svg;
        ASSERT_NE(b, std::string::npos) << svg;
        EXPECT_LT(a, b);
        EXPECT_EQ(svg.find("none.txt"), std::string::npos);
        const std::string lint = "xmllint --noout '" + (dir.path() / "o.svg").string() + "'";
        EXPECT_EQ(std::system(lint.c_str()), 0);
    }
    std::string out, err;
    ASSERT_EQ(RunBatchIO({"--hz", "256", "--fft-out", "", "--plot", "p.png", "--plot-overlay",
                          "o.png", "a.txt"},
                         dir.path(), "", out, err),
              0)
        << err;
    EXPECT_EQ(ReadFile(dir.path() / "o.png"), ReadFile(dir.path() / "p.png"));
    EXPECT_EQ(RunBatchIO({"--plot-overlay", "o.jpg", "a.txt"}, dir.path(), "", out, err),
              kBatchExitUsage);
}

// Runs the batch program with args and sends it sig once its standard error shows trigger;
// the wait status, with the standard error in err.
int RunAndSignal(const std::vector<std::string>& args, const std::string& trigger, int sig,
                 std::string& err, bool& sent) {
    sent = false;
    return SpawnBatchExe(args, &err, 0, [&](pid_t pid, const std::string& text) {
        if (!sent && text.find(trigger) != std::string::npos) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ::kill(pid, sig);
            sent = true;
        }
    });
}

// Ctrl+C, SIGTERM and SIGHUP end the run as Stop answered Yes: the table keeps its complete
// rows, and the exit code is the stop's.
TEST_F(BatchTest, StopSignalsEndAfterTheLastCompleteRow) {
    std::string text;
    for (int i = 0; i < (1 << 21); ++i)
        text += (i % 3) ? "1\n" : "4\n";
    WriteFile(input, text);
    const std::string out = (dir.path() / "FFT.d").string();
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        fs::remove(out);
        std::string err;
        bool sent = false;
        const int status = RunAndSignal({"--ifft", "--ziko", "--fft-out", out, input.string()},
                                        "FFT出力中\n", sig, err, sent);
        ASSERT_TRUE(sent);
        ASSERT_TRUE(WIFEXITED(status)) << err;
        const auto lines = Lines(err);
        const Table t = ReadTable(out);
        EXPECT_TRUE(t.format) << "complete rows only";
        if (t.rows.size() < (1u << 20)) {
            EXPECT_EQ(WEXITSTATUS(status), BatchExitCode(RunResult::StoppedIDFT)) << err;
            EXPECT_EQ(lines.back(), "ユーザによりIDFT計算は停止されました");
            EXPECT_FALSE(fs::exists(dir.path() / "wave_IFFT.d"));
        } else {
            // The table was complete before the signal came: the stop ends the run after it.
            EXPECT_NE(WEXITSTATUS(status), 0) << err;
        }
        for (size_t k = 0; k < t.rows.size(); ++k)
            ASSERT_EQ(t.rows[k][0], static_cast<double>(k + 1));
    }
}

// A file that never ends (here /dev/zero, no line end in sight) is counted until a stop: the
// stop ends the run as a stop of the spectrum stage, with no table.
TEST_F(BatchTest, ReadingIsStoppedBySignals) {
    std::string err;
    bool sent = false;
    const int status = RunAndSignal({"/dev/zero"}, "行を計算中\n", SIGINT, err, sent);
    ASSERT_TRUE(sent);
    ASSERT_TRUE(WIFEXITED(status)) << err;
    EXPECT_EQ(WEXITSTATUS(status), BatchExitCode(RunResult::StoppedIDFT));
    EXPECT_EQ(Lines(err).back(), "ユーザによりIDFT計算は停止されました");
    EXPECT_FALSE(fs::exists("/dev/zero_FFT.d"));
}

// The descriptor of the batch program pid's copy of standard input in $TMPDIR, or -1 while it
// has none open.
int StdinCopyFd(pid_t pid) {
    const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fds, ec)) {
        const fs::path target = fs::read_symlink(e.path(), ec);
        if (!ec && target.string().find("quavio-stdin-") != std::string::npos)
            return std::stoi(e.path().filename().string());
    }
    return -1;
}

// Runs "quavio-batch -" in cwd on standard input in, with $TMPDIR in tmp, and sends sig once
// the copy of standard input has its temporary open. The wait status; standard error in err.
// A copy that goes on regardless is killed once it holds 256 MB (or after a minute on an idle
// pipe), so that the test ends either way.
int StopTheStdinCopy(int in, const fs::path& cwd, const fs::path& tmp, int sig, std::string& err,
                     bool& ignored) {
    EnvGuard tmpdir("TMPDIR", tmp.string());
    const fs::path errFile = cwd / ".stderr";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int e = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (e < 0 || ::chdir(cwd.c_str()) != 0 || ::dup2(in, 0) < 0 || ::dup2(e, 2) < 0)
            ::_exit(127);
        ::execl(QUAVIO_BATCH, QUAVIO_BATCH, "-", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int copy = -1, status = 0;
    while ((copy = StdinCopyFd(pid)) < 0 && ::waitpid(pid, &status, WNOHANG) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ignored = false;
    if (copy >= 0) {
        ::kill(pid, sig);
        const std::string held = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(copy);
        for (int waited = 0; ::waitpid(pid, &status, WNOHANG) == 0; waited += 10) {
            struct stat st {};
            if ((::stat(held.c_str(), &st) == 0 && st.st_size > (256 << 20)) || waited > 60000) {
                ignored = true;
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    err = ReadFile(errFile);
    fs::remove(errFile);
    return status;
}

// Standard input that is not a file is copied to $TMPDIR; a stop during the copy, of an endless
// input or of a pipe that nobody writes, ends the program with the stop's status and exit code
// and leaves neither the copy nor a table.
TEST_F(BatchTest, CopyingStandardInputIsStoppedBySignals) {
    const fs::path tmp = dir.path() / "tmp";
    fs::create_directory(tmp);
    int idle[2];
    ASSERT_EQ(::pipe(idle), 0); // the write end stays open, with nothing written
    const int zero = ::open("/dev/zero", O_RDONLY);
    ASSERT_GE(zero, 0);
    const struct {
        const char* what;
        int in;
        int sig;
    } cases[] = {{"/dev/zero, SIGTERM", zero, SIGTERM},
                 {"/dev/zero, SIGINT", zero, SIGINT},
                 {"an idle pipe, SIGHUP", idle[0], SIGHUP}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string err;
        bool ignored = false;
        const int status = StopTheStdinCopy(c.in, dir.path(), tmp, c.sig, err, ignored);
        EXPECT_FALSE(ignored) << "the copy went on after the stop";
        ASSERT_TRUE(WIFEXITED(status)) << err;
        EXPECT_EQ(WEXITSTATUS(status), BatchExitCode(RunResult::StoppedIDFT)) << err;
        EXPECT_EQ(err, "ユーザによりIDFT計算は停止されました\n");
        EXPECT_TRUE(fs::is_empty(tmp));
        EXPECT_FALSE(fs::exists(dir.path() / "stdin_FFT.d"));
    }
    for (int fd : {zero, idle[0], idle[1]})
        ::close(fd);
}

// An output FIFO without a reader is waited for until a stop: the signal ends the wait as a
// stop of the spectrum stage, with no table written and the FIFO left as it is.
TEST_F(BatchTest, StopSignalsEndTheWaitForAFifosReader) {
    const fs::path fifo = dir.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const char* option : {"--fft-out", "--ziko-out"}) {
        SCOPED_TRACE(option);
        std::string err;
        bool sent = false;
        const bool ziko = std::string(option) == "--ziko-out";
        std::vector<std::string> args = {option, fifo.string(), input.string()};
        if (ziko)
            args.insert(args.begin(), {"--ziko", "--fft-out", ""});
        const int status =
            RunAndSignal(args, ziko ? "自己相関出力中\n" : "FFT出力中\n", SIGTERM, err, sent);
        ASSERT_TRUE(sent);
        ASSERT_TRUE(WIFEXITED(status)) << err;
        const RunResult stop = ziko ? RunResult::StoppedZiko : RunResult::StoppedIDFT;
        EXPECT_EQ(WEXITSTATUS(status), BatchExitCode(stop)) << err;
        EXPECT_EQ(Lines(err).back(), RunResultText(stop));
        EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
        EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{"wave.txt"});
    }
}

// A table to a pipe whose reader stops reading (a FIFO, or standard output on one): once the
// pipe is full the signal ends the wait for room as a stop of that table's stage. Standard
// output's own descriptor, shared with the shell, is left blocking.
TEST_F(BatchTest, StopSignalsEndAWriteToAPipeThatIsNotRead) {
    WriteColumn(input, Tone(4096, 1.0, 1.0, 9, 0.3, 70));
    const fs::path fifo = dir.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* option;
        const char* status;
        RunResult stop;
    };
    // The inverse-transform table, written through without a stop test, stops here too: its
    // wait for room would otherwise last as long as the reader idles.
    for (const Case& c : {Case{"--fft-out", "FFT出力中\n", RunResult::StoppedIDFT},
                          Case{"--ifft-out", "IFFT出力中\n", RunResult::StoppedIDFT},
                          Case{"--ziko-out", "自己相関出力中\n", RunResult::StoppedZiko}}) {
        for (const bool toStdout : {false, true}) {
            SCOPED_TRACE(std::string(c.option) + (toStdout ? " - (a pipe)" : " FIFO"));
            IdleReader reader(fifo);
            ASSERT_TRUE(reader.IsOpen());
            const int shared = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
            ASSERT_GE(shared, 0);
            std::vector<std::string> args = {c.option, toStdout ? "-" : fifo.string(),
                                             input.string()};
            if (std::string(c.option) != "--fft-out")
                args.insert(args.begin(), {c.stop == RunResult::StoppedZiko ? "--ziko" : "--ifft",
                                           "--fft-out", ""});
            std::string err;
            bool sent = false;
            HangGuard guard([&] { reader.Drain(); });
            const int status = SpawnBatchExe(
                args, &err, 0,
                [&](pid_t pid, const std::string& text) {
                    if (!sent && text.find(c.status) != std::string::npos && reader.WaitFull()) {
                        ::kill(pid, SIGTERM);
                        sent = true;
                    }
                },
                [&] { ::dup2(shared, STDOUT_FILENO); });
            guard.Disarm();
            ASSERT_TRUE(sent) << err;
            EXPECT_FALSE(guard.Fired()) << "the run waited on for the pipe after the signal";
            ASSERT_TRUE(WIFEXITED(status)) << err;
            EXPECT_EQ(WEXITSTATUS(status), BatchExitCode(c.stop)) << err;
            EXPECT_EQ(Lines(err).back(), RunResultText(c.stop));
            EXPECT_EQ(::fcntl(shared, F_GETFL) & O_NONBLOCK, 0);
            ::close(shared);
            EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
        }
    }
}

// The picture to a FIFO without a reader: the signal ends the wait, with the reason and a
// failing exit code; the FIFO is left as it is.
TEST_F(BatchTest, StopSignalsEndThePicturesWaitForAFifosReader) {
    const fs::path fifo = dir.path() / "p.svg";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int late = -1; // the reader that lets a wait that was not stopped go on
    std::string err;
    bool sent = false;
    int status = 0;
    {
        HangGuard guard([&] {
            if (late < 0)
                late = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            char buf[4096];
            while (late >= 0 && ::read(late, buf, sizeof buf) > 0) {
            }
        });
        status = RunAndSignal({"--fft-out", "", "--plot", fifo.string(), input.string()},
                              "正常終了\n", SIGTERM, err, sent);
        guard.Disarm();
        EXPECT_FALSE(guard.Fired()) << "the picture waited on for a reader after the signal";
    }
    if (late >= 0)
        ::close(late);
    ASSERT_TRUE(sent) << err;
    ASSERT_TRUE(WIFEXITED(status)) << err;
    EXPECT_EQ(WEXITSTATUS(status), kBatchExitInternal) << err;
    EXPECT_EQ(Lines(err).back(),
              "quavio-batch: " + fifo.string() + ": stopped before the file was written");
    EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
}

// A signal that comes once the run has ended normally leaves its exit code alone.
TEST_F(BatchTest, SignalAfterTheRunKeepsItsExitCode) {
    std::string err;
    bool sent = false;
    const int status = RunAndSignal({input.string()}, "正常終了\n", SIGTERM, err, sent);
    ASSERT_TRUE(sent);
    ASSERT_TRUE(WIFEXITED(status)) << err;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A run loads no toolkit library: no window, no font lookup, a start-up of its own size.
TEST_F(BatchTest, ARunLoadsNoToolkit) {
    std::string err;
    {
        EnvGuard debug("LD_DEBUG", "libs");
        ASSERT_EQ(RunBatchExe({input.string()}, &err), 0) << err;
    }
    EXPECT_NE(err.find("calling init"), std::string::npos) << "the loader's report is there";
    EXPECT_EQ(err.find("libQt6"), std::string::npos) << err;
    EXPECT_EQ(err.find("libfontconfig"), std::string::npos) << err;
}

} // namespace

namespace {
// The batch program's exit code under English messages, with its standard error in err.
int RunBatchInEnglish(const std::vector<std::string>& args, std::string* err) {
    const int status =
        SpawnBatchExe(args, err, 0, {}, [] { ::setenv("LANGUAGE", "en", 1); });
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

TEST_F(BatchTest, InputAutoReadsWhatStrictRefusesAndStrictNamesThePlaceOfTheRefusal) {
    const fs::path fixtures = fs::path(QUAVIO_SOURCE_DIR) / "tests/data/input";
    const fs::path pandas = dir.path() / "pandas.csv";
    fs::copy_file(fixtures / "pandas.csv", pandas);
    std::string err;
    EXPECT_EQ(RunBatchInEnglish({"--column", "3", pandas.string()}, &err), 4);
    std::vector<std::string> lines = Lines(err);
    ASSERT_GE(lines.size(), 2u) << err;
    EXPECT_EQ(lines.back(), "quavio-batch: " + pandas.string() +
                                ":1: \",time,value\" is not a number (a header line? --input "
                                "auto reads it)")
        << "after the status text";
    EXPECT_FALSE(fs::exists(dir.path() / "pandas_FFT.d"));

    // Read by the auto rules and by its name, the column gives the tables of the same values
    // in a file the strict rules read.
    const fs::path plain = dir.path() / "plain.txt";
    std::string text;
    for (const std::string& line : Lines(ReadFile(pandas))) {
        if (line.empty() || line[0] == ',')
            continue;
        std::string row = line.substr(line.find(',') + 1);
        std::replace(row.begin(), row.end(), ',', ' ');
        text += row + "\n";
    }
    WriteFile(plain, text);
    ASSERT_EQ(RunBatchInEnglish({"--input", "auto", "--column", "value", "--hz", "100", "--ifft",
                                 "--ziko", pandas.string()},
                                &err),
              0)
        << err;
    EXPECT_NE(err.find("quavio-batch: " + pandas.string() +
                       ": warning: 10 lines of data; the transform takes the first 8 (a power "
                       "of two): 2 left out\n"),
              std::string::npos)
        << err;
    ASSERT_EQ(RunBatchExe({"--column", "2", "--hz", "100", "--ifft", "--ziko", plain.string()}),
              0);
    for (const char* suffix : {"_FFT.d", "_IFFT.d", "_FZIKO.d"})
        EXPECT_EQ(ReadFile(dir.path() / (std::string("pandas") + suffix)),
                  ReadFile(dir.path() / (std::string("plain") + suffix)))
            << suffix;

    // A file the strict rules read gives the same bytes under both.
    for (const char* rules : {"strict", "auto"})
        ASSERT_EQ(RunBatchExe({"--input", rules, "--hz", "256", "--ifft", "--ziko", "--ifft-out",
                               (dir.path() / (std::string(rules) + "_IFFT.d")).string(),
                               "--fft-out", (dir.path() / (std::string(rules) + "_FFT.d")).string(),
                               "--ziko-out",
                               (dir.path() / (std::string(rules) + "_ZIKO.d")).string(),
                               input.string()}),
                  0);
    for (const char* suffix : {"_FFT.d", "_IFFT.d", "_ZIKO.d"})
        EXPECT_EQ(ReadFile(dir.path() / (std::string("strict") + suffix)),
                  ReadFile(dir.path() / (std::string("auto") + suffix)))
            << suffix;

    EXPECT_EQ(RunBatchExe({"--column", "value", pandas.string()}, &err), 2);
    EXPECT_NE(err.find("--column value: a column name needs --input auto"), std::string::npos);
    EXPECT_EQ(RunBatchExe({"--input", "csv", pandas.string()}, &err), 2);
    EXPECT_NE(err.find("--input needs strict or auto, not 'csv'"), std::string::npos);
}

TEST_F(BatchTest, ANanInTheDataIsToldAndTheRunEndsAsBefore) {
    std::string text;
    for (int i = 0; i < 8; ++i)
        text += i == 5 ? "nan\n" : std::to_string(i) + "\n";
    WriteFile(input, text);
    std::string err;
    ASSERT_EQ(RunBatchInEnglish({"--fft-out", "", input.string()}, &err), 0);
    EXPECT_NE(err.find("quavio-batch: " + input.string() +
                       ":6: warning: NaN in column 1: the mean and every cell of the tables are "
                       "NaN\n"),
              std::string::npos)
        << err;
}
