// The batch program when threads cannot be started (pthread_create failing as under a thread
// or memory limit, injected with LD_PRELOAD): the run goes on with the threads it has, writes
// the same tables and says so; a stop still stops.
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

#include "../RunHarness.h"

using namespace quavio::test;

namespace {

class BatchThreadsTest : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "a sanitizer's runtime must come first: no LD_PRELOAD beside it";
#endif
        // 6 MiB of three columns, 2^18 lines: large enough to be read in pieces, transformed
        // and written on pools.
        std::string text;
        char line[96];
        for (int i = 0; i < (1 << 18); ++i) {
            std::snprintf(line, sizeof line, "%d %.6f %.6f\n", i, (i * 7919 % 1000) / 250.0 - 2,
                          (i % 97) / 9.0);
            text += line;
        }
        WriteFile(input, text);
    }
    // The batch program with args, thread starts failing as plan says (QUAVIO_FAIL_THREAD).
    int RunFailing(const std::string& plan, const std::vector<std::string>& args, std::string& err,
                   const std::function<void(pid_t, const std::string&)>& watch = {}) {
        EnvGuard preload("LD_PRELOAD", QUAVIO_FAIL_THREAD_PRELOAD);
        EnvGuard fail("QUAVIO_FAIL_THREAD", plan);
        return SpawnBatchExe(args, &err, 0, watch);
    }
    // Every table of a complete run, written into folder sub of the test's folder.
    std::vector<std::string> TableArgs(const std::string& sub) {
        const fs::path out = dir.path() / sub;
        fs::create_directories(out);
        return {"--threads",  "8",
                "--column",   "2",
                "--hz",       "100",
                "--ifft",     "--ziko",
                "--fft-out",  (out / "FFT.d").string(),
                "--ifft-out", (out / "IFFT.d").string(),
                "--ziko-out", (out / "ZIKO.d").string()};
    }
    void ExpectSameTables(const std::string& sub) {
        for (const char* t : {"FFT.d", "IFFT.d", "ZIKO.d"}) {
            const std::string mine = ReadFile(dir.path() / sub / t);
            EXPECT_FALSE(mine.empty()) << t;
            EXPECT_TRUE(mine == ReadFile(dir.path() / "ref" / t)) << t << " differs";
        }
    }
    TempDir dir;
    fs::path input = dir.path() / "wave.txt";
};

// The signal thread and the run's pool failing from the k-th thread start on (or for a few
// starts only): exit 0, the tables of a run with every thread, and one warning that tells how
// many threads the run goes on with.
TEST_F(BatchThreadsTest, ThreadsThatCannotStartLeaveTheTablesAsTheyAre) {
    std::vector<std::string> args = TableArgs("ref");
    args.push_back(input.string());
    std::string err;
    ASSERT_EQ(RunBatchExe(args, &err), 0) << err;
    const std::string head = "quavio-batch: " + input.string() + ": warning: only ";
    for (const std::string plan : {"2", "3", "5", "8", "3:1", "4:3", "8:1"}) {
        SCOPED_TRACE(plan);
        args = TableArgs(plan);
        args.push_back(input.string());
        const int status = RunFailing(plan, args, err);
        ASSERT_TRUE(WIFEXITED(status)) << err;
        EXPECT_EQ(WEXITSTATUS(status), 0) << err;
        EXPECT_EQ(Lines(err).back(), "正常終了");
        int warnings = 0;
        for (const std::string& line : Lines(err))
            if (line.find("warning") != std::string::npos) {
                ++warnings;
                ASSERT_EQ(line.rfind(head, 0), 0u) << line;
                const std::string k = line.substr(head.size(), 1);
                EXPECT_TRUE(k >= "1" && k <= "7") << line;
                EXPECT_EQ(line, head + k +
                                    " of 8 threads could be started (Resource temporarily "
                                    "unavailable); the run goes on with " +
                                    k);
            }
        EXPECT_EQ(warnings, 1) << err;
        ExpectSameTables(plan);
    }
}

// The threads a program starts, counted by the first start that fails: a run of 8 threads
// starts the signal thread and its pool's 7 (the reader, the engine and the formatters
// borrow them), runs at once share a pool of no more threads than the cores (beside their
// own), and a shared pool with fewer threads leaves every run the tables, each saying so.
TEST_F(BatchThreadsTest, RunsStartNoMoreThreadsThanTheirPools) {
    std::vector<std::string> args = TableArgs("ref");
    args.push_back(input.string());
    std::string err;
    ASSERT_EQ(RunBatchExe(args, &err), 0) << err;
    std::vector<std::string> inputs;
    for (int i = 0; i < 8; ++i) {
        inputs.push_back((dir.path() / ("in" + std::to_string(i) + ".txt")).string());
        fs::copy_file(input, inputs.back());
    }
    const std::string cores = std::to_string(CWorkerPool::Cores());
    struct Case {
        std::string plan;           // the first start that fails
        std::vector<std::string> options;
        std::size_t inputs;         // how many of the eight
        std::string warning;        // every warning line ends so; empty: none
    } cases[] = {
        {"9", {"--threads", "8"}, 1, ""},
        // the signal thread, the jobs' 7 and the shared pool's, at most one a core
        {std::to_string(CWorkerPool::Cores() + 9), {"--threads", "8", "-j", "8"}, 8, ""},
        {"2:1", {"--threads", "2", "-j", "2"}, 3,
         "only 1 of 2 threads could be started (Resource temporarily unavailable); the run goes "
         "on with 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plan + ", " + std::to_string(c.inputs) + " inputs, cores " + cores);
        const std::string sub = "plan" + c.plan;
        args = {"--column", "2", "--hz", "100", "--ifft", "--ziko"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        if (c.inputs == 1) {
            const std::vector<std::string> all = TableArgs(sub);
            args.insert(args.end(), all.end() - 6, all.end()); // the three tables' paths
            args.push_back(input.string());
        } else {
            // Each run's tables beside its input.
            args.insert(args.end(), inputs.begin(), inputs.begin() + c.inputs);
        }
        const int status = RunFailing(c.plan, args, err);
        ASSERT_TRUE(WIFEXITED(status)) << err;
        EXPECT_EQ(WEXITSTATUS(status), 0) << err;
        std::size_t warnings = 0;
        for (const std::string& line : Lines(err))
            if (line.find("warning") != std::string::npos) {
                ++warnings;
                EXPECT_FALSE(c.warning.empty()) << line;
                EXPECT_TRUE(line.ends_with(c.warning)) << line;
            }
        EXPECT_EQ(warnings, c.warning.empty() ? 0 : c.inputs) << err;
        if (c.inputs == 1) {
            ExpectSameTables(sub);
            continue;
        }
        for (std::size_t i = 0; i < c.inputs; ++i) {
            const fs::path stem = fs::path(inputs[i]).replace_extension();
            for (const auto& [suffix, ref] :
                 {std::pair{"_FFT.d", "FFT.d"}, {"_IFFT.d", "IFFT.d"}, {"_FZIKO.d", "ZIKO.d"}}) {
                const std::string name = stem.string() + suffix;
                EXPECT_TRUE(ReadFile(name) == ReadFile(dir.path() / "ref" / ref))
                    << name << " differs";
                fs::remove(name);
            }
        }
    }
}

// No thread at all but the program's own (every start fails): the runs still end normally,
// with a warning for the signals, and a stop ends the program at once.
TEST_F(BatchThreadsTest, WithoutASignalThreadAStopStillStops) {
    std::vector<std::string> args = TableArgs("ref");
    args.push_back(input.string());
    std::string err;
    ASSERT_EQ(RunBatchExe(args, &err), 0) << err;
    args = TableArgs("all");
    args.push_back(input.string());
    int status = RunFailing("1", args, err);
    ASSERT_TRUE(WIFEXITED(status)) << err;
    EXPECT_EQ(WEXITSTATUS(status), 0) << err;
    EXPECT_EQ(Lines(err).front(), "quavio-batch: warning: no thread could be started for the "
                                  "stop signals (Resource temporarily unavailable); a signal "
                                  "ends the program at once");
    ExpectSameTables("all");

    // A file that never ends, counted until the stop.
    for (const std::string plan : {"1", "1:1"}) {
        SCOPED_TRACE(plan);
        bool sent = false;
        status = RunFailing(plan, {"/dev/zero"}, err, [&](pid_t pid, const std::string& text) {
            if (!sent && text.find("行を計算中\n") != std::string::npos) {
                ::kill(pid, SIGTERM);
                sent = true;
            }
        });
        ASSERT_TRUE(sent) << err;
        ASSERT_TRUE(WIFSIGNALED(status)) << err;
        EXPECT_EQ(WTERMSIG(status), SIGTERM);
    }
}

// A stop during a table of a run on fewer threads stops it as Stop answered Yes.
TEST_F(BatchThreadsTest, AStopStopsARunOnFewerThreads) {
    std::string text;
    for (int i = 0; i < (1 << 20); ++i)
        text += (i % 3) ? "1\n" : "4\n";
    WriteFile(input, text);
    const fs::path out = dir.path() / "FFT.d";
    std::string err;
    bool sent = false;
    const int status =
        RunFailing("4", {"--threads", "8", "--fft-out", out.string(), input.string()}, err,
                   [&](pid_t pid, const std::string& text) {
                       if (!sent && text.find("FFT出力中\n") != std::string::npos) {
                           ::kill(pid, SIGTERM);
                           sent = true;
                       }
                   });
    ASSERT_TRUE(sent);
    ASSERT_TRUE(WIFEXITED(status)) << err;
    EXPECT_EQ(WEXITSTATUS(status), BatchExitCode(RunResult::StoppedIDFT)) << err;
    EXPECT_EQ(Lines(err).back(), "ユーザによりIDFT計算は停止されました");
    EXPECT_TRUE(ReadTable(out).format) << "complete rows only";
}

// A job of -j that cannot be started: its inputs are run by the threads that could be.
TEST_F(BatchThreadsTest, JobsThatCannotStartLeaveTheirInputsToTheOthers) {
    const fs::path second = dir.path() / "second.txt";
    WriteColumn(second, Tone(512, 1.0, 2.0, 5));
    std::string err;
    ASSERT_EQ(RunBatchExe({"--threads", "1", input.string(), second.string()}, &err), 0) << err;
    const std::string first = ReadFile(dir.path() / "wave_FFT.d");
    const std::string other = ReadFile(dir.path() / "second_FFT.d");
    // The signal thread is the first start, the jobs' threads the next ones.
    for (const std::string plan : {"2", "3:1"}) {
        SCOPED_TRACE(plan);
        fs::remove(dir.path() / "wave_FFT.d");
        fs::remove(dir.path() / "second_FFT.d");
        const int status = RunFailing(plan,
                                      {"--threads", "1", "-j", "3", input.string(), second.string(),
                                       (dir.path() / "missing.txt").string()},
                                      err);
        ASSERT_TRUE(WIFEXITED(status)) << err;
        EXPECT_EQ(WEXITSTATUS(status), BatchExitCode(RunResult::CannotOpen)) << err;
        EXPECT_NE(err.find("quavio-batch: warning: only " + std::string(plan == "2" ? "1" : "2") +
                           " of 3 runs at once could be started (Resource temporarily "
                           "unavailable)"),
                  std::string::npos)
            << err;
        EXPECT_NE(err.find(input.string() + ": 正常終了\n"), std::string::npos) << err;
        EXPECT_NE(err.find(second.string() + ": 正常終了\n"), std::string::npos) << err;
        EXPECT_TRUE(ReadFile(dir.path() / "wave_FFT.d") == first);
        EXPECT_TRUE(ReadFile(dir.path() / "second_FFT.d") == other);
    }
}

} // namespace
