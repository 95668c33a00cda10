// The batch program among the shell's tools: --quiet, refused and doubtful frequencies, the
// version and help texts, and tables of an input in a folder the user cannot write to.
#include <grp.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <thread>

#include "../RunHarness.h"

using namespace quavio::test;

namespace {

// A copy of the batch program that nobody can run, in bin/ with its catalog in share/locale/ as
// installed: the build folder may be out of its reach (a clone in /root). Made once, removed
// when the tests end.
const std::string& NobodysCopy() {
    static const std::string copy = [] {
        const fs::path folder =
            fs::temp_directory_path() / ("quavio-batch-" + std::to_string(::getpid()));
        const fs::path catalog = "share/locale/ja/LC_MESSAGES/quavio.mo";
        fs::create_directories(folder / "bin");
        fs::create_directories((folder / catalog).parent_path());
        fs::copy_file(QUAVIO_BATCH, folder / "bin/quavio-batch",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(fs::path(QUAVIO_BINARY_DIR) / catalog, folder / catalog,
                      fs::copy_options::overwrite_existing);
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            ::chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
        ::chmod(folder.c_str(), 0755);
        ::chmod((folder / "bin/quavio-batch").c_str(), 0755);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(
                fs::temp_directory_path() / ("quavio-batch-" + std::to_string(::getpid())), ec);
        });
        return (folder / "bin/quavio-batch").string();
    }();
    return copy;
}

// The batch program run in the folder cwd (as the user nobody when the tests run as root, so
// that folder permissions hold); its exit code, with its standard error in err.
int RunBatchIn(const fs::path& cwd, const std::vector<std::string>& args, std::string& err,
               bool asNobody = false) {
    const bool nobody = asNobody && ::geteuid() == 0;
    const int status = SpawnBatchExe(
        args, &err, 0, {},
        [&] {
            if (::chdir(cwd.c_str()) != 0)
                ::_exit(126);
            if (nobody &&
                (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(126);
        },
        nobody ? NobodysCopy() : std::string(QUAVIO_BATCH));
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The batch program with its standard error on a terminal (a pseudo-terminal); what it drew.
std::string RunOnTerminal(const std::vector<std::string>& args) {
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return "openpty failed";
    std::string shown;
    std::thread reader([&] {
        char buf[4096];
        for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;)
            shown.append(buf, static_cast<size_t>(n));
    });
    std::string err;
    SpawnBatchExe(args, &err, 0, {}, [&] { ::dup2(slave, 2); });
    ::close(slave); // the last writer gone, the reader sees the end
    reader.join();
    ::close(master);
    return shown;
}

class BatchShellTest : public ::testing::Test {
protected:
    TempDir dir;
    fs::path input = dir.path() / "wave.txt";
    void SetUp() override { WriteColumn(input, Tone(256, 1.0, 1.0, 9, 0.3, 70)); }
    std::string Stdout(const std::string& option) {
        const fs::path out = dir.path() / "out.txt";
        const std::string cmd =
            std::string(QUAVIO_BATCH) + " " + option + " > '" + out.string() + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return ReadFile(out);
    }
};

TEST_F(BatchShellTest, QuietLeavesOnlyErrorsAndWarnings) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err; // standard error, exactly
    };
    const std::string in = input.string(), other = (dir.path() / "other.txt").string();
    fs::copy_file(input, other);
    const std::vector<Case> cases = {
        {{"-q", "--hz", "256", "--ifft", "--ziko", in}, 0, ""},
        {{"--quiet", "--hz", "256", in, other}, 0, ""},
        {{"-q", "--fft-out", "/dev/full", in},
         8,
         in + ": FFTデータ書き込み中にエラーが発生したので計算を止めます\n"
              "quavio-batch: /dev/full: No space left on device\n"},
        {{"-q", "--column", "3", in},
         0,
         "quavio-batch: " + in +
             ": warning: column 3 is beyond the file's 1 column; the series is read as zeros\n"},
        {{"-q", "--hz", "-5", in},
         0,
         "quavio-batch: warning: --hz -5 is negative; the run goes on with it as the dialog's\n"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_EQ(RunBatchIn(dir.path(), c.args, err), c.code) << c.args[1];
        EXPECT_EQ(err, c.err) << c.args[1];
    }
    // Without it the status lines are there.
    std::string err;
    ASSERT_EQ(RunBatchIn(dir.path(), {in}, err), 0);
    EXPECT_NE(err.find("正常終了"), std::string::npos);
}

TEST_F(BatchShellTest, ProgressIsDrawnOnATerminalOnly) {
    const std::string in = input.string(), other = (dir.path() / "other.txt").string();
    fs::copy_file(input, other);
    // One input: the status lines, and the bar below the one of the table.
    std::string shown = RunOnTerminal({"--hz", "256", in});
    EXPECT_NE(shown.find("FFT出力中\r\n\r[...."), std::string::npos) << shown;
    EXPECT_NE(shown.find("] 100%\r\n正常終了"), std::string::npos) << shown;
    // Several: one line per file, its status and bar, replaced by the line of its end.
    shown = RunOnTerminal({"--hz", "256", in, other});
    EXPECT_NE(shown.find("\r\033[K" + in + ": FFT出力中 [...."), std::string::npos) << shown;
    EXPECT_NE(shown.find("\r\033[K" + in + ": 正常終了\r\n\r\033[K" + other + ": 行を計算中"),
              std::string::npos)
        << shown;
    EXPECT_EQ(RunOnTerminal({"-q", "--hz", "256", in, other}), "");
    // Standard error not a terminal: lines alone, never a carriage return.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--hz", "256", in}, {"--hz", "256", in, other}}) {
        std::string err;
        ASSERT_EQ(RunBatchIn(dir.path(), args, err), 0);
        EXPECT_EQ(err.find('\r'), std::string::npos) << err;
    }
}

TEST_F(BatchShellTest, NonFiniteFrequenciesAreRefused) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--hz", "nan"},
                                               {"--hz=inf"},
                                               {"--cut-low", "-inf"},
                                               {"--cut-high", "NaN"},
                                               {"--hz", "infinity"}}) {
        std::vector<std::string> all = args;
        all.push_back(input.string());
        std::string err;
        EXPECT_EQ(RunBatchIn(dir.path(), all, err), kBatchExitUsage) << args[0];
        EXPECT_NE(err.find("needs a finite number"), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(dir.path() / "wave_FFT.d")) << args[0];
    }
}

TEST_F(BatchShellTest, NegativeFrequenciesRunAsTheDialogRunsThemWithAWarning) {
    // The dialog's run with the same numbers, in process.
    CRunSettings s = OptionsFor(input, dir.path(), -5, true, false);
    s.m_dCutLow = -1;
    CRecordingBatchRun run;
    run.Prepare(s);
    ASSERT_EQ(run.Run(), RunResult::Normal);
    std::string err;
    ASSERT_EQ(RunBatchIn(dir.path(),
                         {"--hz", "-5", "--cut-low=-1", "--ifft", "--fft-out", "b_FFT.d",
                          "--ifft-out", "b_IFFT.d", input.string()},
                         err),
              0);
    EXPECT_NE(err.find("warning: --hz -5 is negative"), std::string::npos) << err;
    EXPECT_NE(err.find("warning: --cut-low -1 is negative"), std::string::npos) << err;
    EXPECT_EQ(ReadFile(dir.path() / "b_FFT.d"), ReadFile(dir.path() / "out_FFT.d"));
    EXPECT_EQ(ReadFile(dir.path() / "b_IFFT.d"), ReadFile(dir.path() / "out_IFFT.d"));
}

TEST_F(BatchShellTest, VersionAndHelpSayWhoAndWhere) {
    const std::string version = Stdout("--version");
    EXPECT_EQ(version.rfind("quavio-batch ", 0), 0u) << version;
    EXPECT_NE(version.find("\nCopyright (c) 2026 The Quavio developers\n"), std::string::npos);
    EXPECT_NE(version.find("\nLicense MIT"), std::string::npos) << version;
    const std::string help = Stdout("--help");
    EXPECT_NE(help.find("  -q, --quiet "), std::string::npos);
    EXPECT_NE(help.find("\nReport problems to "), std::string::npos) << help;
}

TEST_F(BatchShellTest, HeaderNamesTheColumnsOfEachTableAboveUnchangedRows) {
    const std::vector<std::string> common = {"--hz",          "256", "--ifft",         "--ziko",
                                             "--fft-columns", "2,8", "--ziko-columns", "1,3"};
    auto run = [&](const std::string& prefix, bool header) {
        std::vector<std::string> args = common;
        if (header)
            args.push_back("--header");
        for (const char* t : {"fft", "ifft", "ziko"})
            args.insert(args.end(), {std::string("--") + t + "-out", prefix + t + ".d"});
        args.push_back(input.string());
        std::string err;
        EXPECT_EQ(RunBatchIn(dir.path(), args, err), 0) << err;
    };
    run("plain_", false);
    run("head_", true);
    const std::pair<const char*, std::string> tables[] = {
        {"fft", "# 2.Hz\t8.振幅\n"},
        {"ifft", "# 1.行番号\t2.時間\t3.x(t)\n"},
        {"ziko", "# 1.行番号\t3.自己相関関数\n"},
    };
    for (const auto& [t, header] : tables) {
        const std::string plain = ReadFile(dir.path() / (std::string("plain_") + t + ".d"));
        ASSERT_FALSE(plain.empty());
        EXPECT_NE(plain[0], '#') << "no header without the option";
        EXPECT_EQ(ReadFile(dir.path() / (std::string("head_") + t + ".d")), header + plain) << t;
    }
}

TEST_F(BatchShellTest, TablesOfAnInputInAReadOnlyFolderGoToTheCurrentFolder) {
    // The installed sample: its folder is the system's, the user's current folder is theirs.
    const fs::path data = dir.path() / "share", home = dir.path() / "home";
    fs::create_directories(data);
    fs::create_directories(home);
    fs::copy_file(input, data / "sample.txt");
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(home.c_str(), 0777);
    ::chmod(data.c_str(), 0555);
    const std::string sample = (data / "sample.txt").string();
    std::string err;
    ASSERT_EQ(RunBatchIn(home, {"--hz", "256", "--ifft", "--ziko", sample}, err, true), 0) << err;
    for (const char* table : {"sample_FFT.d", "sample_IFFT.d", "sample_FZIKO.d"})
        EXPECT_TRUE(fs::exists(home / table)) << table;
    EXPECT_EQ(Lines(err).at(0), "quavio-batch: " + data.string() +
                                    ": Permission denied; the tables of " + sample +
                                    " go to the current folder");
    // A table path that was given is taken as given, and with every path given nothing is said.
    ASSERT_EQ(RunBatchIn(home, {"--fft-out", (data / "x_FFT.d").string(), sample}, err, true), 8);
    EXPECT_EQ(err.find("current folder"), std::string::npos) << err;
    // A folder that can be written to keeps the tables beside the input.
    const fs::path work = dir.path() / "work";
    fs::create_directories(work);
    ::chmod(work.c_str(), 0777);
    fs::copy_file(input, work / "mine.txt");
    ASSERT_EQ(RunBatchIn(home, {(work / "mine.txt").string()}, err, true), 0) << err;
    EXPECT_TRUE(fs::exists(work / "mine_FFT.d"));
    EXPECT_FALSE(fs::exists(home / "mine_FFT.d"));
    EXPECT_EQ(err.find("current folder"), std::string::npos) << err;
}

} // namespace
