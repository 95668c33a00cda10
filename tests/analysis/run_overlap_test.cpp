// What a user sees of a batch run with both stages, at one thread and at several: the status
// texts, progress positions, stop questions and table openings in one log (with the tables
// found under their names at each opening), the outcome and the tables' bytes, for full runs,
// stops, the heading line, a failing disk and an inverse table bound for a FIFO.
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "../RunHarness.h"

using namespace quavio::test;

namespace {

const char* const kTables[] = {"out_FFT.d", "out_IFFT.d", "out_FZIKO.d"};
// What a later table's file holds before the run.
const std::string kPrevious = "previous table\n";
const std::string kSpectrumOutput = "FFT出力中";
const std::string kZikoOutput = "自己相関出力中";

const char* TableName(ColumnTable t) {
    return t == ColumnTable::Spectrum  ? "spectrum"
           : t == ColumnTable::Inverse ? "inverse"
                                       : "autocorr";
}

// A file's state as a log line shows it: absent, a FIFO, or a regular file's size.
std::string FileState(const fs::path& p) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(p, ec);
    if (st.type() == fs::file_type::not_found)
        return "absent";
    if (st.type() == fs::file_type::fifo)
        return "fifo";
    if (st.type() != fs::file_type::regular)
        return "other";
    return std::to_string(fs::file_size(p, ec)) + " bytes";
}

// How a run goes: when Stop is pressed and how its question is answered, the heading line,
// files left from before, changes to the usual settings.
struct Plan {
    std::string stopStage; // the table status during which Stop is pressed; "" for none
    int stopAt = 0;        // at this progress call of that table (1: before its first row)
    bool answer = true;    // Yes
    bool header = false;
    bool previous = false; // out_IFFT.d and out_FZIKO.d hold kPrevious before the run
    std::function<void(CRunSettings&)> settings;

    static Plan Stop(const std::string& stage, int at, bool yes = true) {
        Plan p;
        p.stopStage = stage;
        p.stopAt = at;
        p.answer = yes;
        return p;
    }
    Plan WithPrevious() const {
        Plan p = *this;
        p.previous = true;
        return p;
    }
    Plan WithHeading() const {
        Plan p = *this;
        p.header = true;
        return p;
    }
};

// The batch run with everything its observer is told, in order, one line an event; a call that
// does not come on the thread that runs the run is marked.
class CLoggedRun : public CRecordingBatchRun {
public:
    CLoggedRun(const fs::path& folder, const Plan& plan) : m_folder(folder), m_plan(plan) {}
    std::vector<std::string> log;

    RunResult RunLogged() {
        m_runThread = std::this_thread::get_id();
        return Run();
    }

protected:
    void OnRunStatus(const char* text) override {
        Log("status " + std::string(text));
        m_stage = text;
        m_calls = 0;
        CRecordingBatchRun::OnRunStatus(text);
    }
    void OnRunResult(RunResult result) override {
        Log("result " + std::string(RunResultText(result)));
        CRecordingBatchRun::OnRunResult(result);
    }
    void OnRunProgress(int pos) override {
        Log("progress " + std::to_string(pos));
        if (m_stage == m_plan.stopStage && ++m_calls == m_plan.stopAt)
            FFTRun().RequestStop(); // Stop pressed before this row
        CRecordingBatchRun::OnRunProgress(pos);
    }
    bool AskStop() override {
        Log(m_plan.answer ? "ask yes" : "ask no");
        return m_plan.answer;
    }
    void OnTableOpened(ColumnTable table, const std::string& path) override {
        const fs::path p(path);
        std::string line = std::string("opened ") + TableName(table) + " " +
                           (p.parent_path() == m_folder ? p.filename().string() : path) + ":";
        for (const char* name : kTables)
            line += std::string(" ") + name + "=" + FileState(m_folder / name);
        Log(line);
        CRecordingBatchRun::OnTableOpened(table, path);
    }

private:
    void Log(std::string line) {
        if (std::this_thread::get_id() != m_runThread)
            line += " (not on the run's thread)";
        log.push_back(std::move(line));
    }
    fs::path m_folder;
    const Plan& m_plan;
    std::thread::id m_runThread;
    std::string m_stage;
    int m_calls = 0; // progress calls since the status
};

// What a run left: its outcome, its log, and the folder's regular files by name with their
// bytes (the failed file by name when it lies in the folder).
struct Outcome {
    RunResult result = RunResult::None;
    std::string failedFile;
    int failedErrno = 0;
    std::vector<std::string> log;
    std::map<std::string, std::string> files;

    std::vector<std::string> Statuses() const {
        std::vector<std::string> s;
        for (const std::string& line : log)
            if (line.starts_with("status ") || line.starts_with("result "))
                s.push_back(line.substr(7));
        return s;
    }
    int Questions() const {
        int n = 0;
        for (const std::string& line : log)
            n += line.starts_with("ask ") ? 1 : 0;
        return n;
    }
};

std::map<std::string, std::string> FilesIn(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const std::string& name : ListFiles(folder))
        files[name] = ReadFile(folder / name);
    return files;
}

// Where two runs differ first, "" when they do not: the outcome, the log event by event, the
// files byte for byte (without printing megabytes).
std::string Difference(const Outcome& a, const Outcome& b) {
    if (a.result != b.result)
        return std::string("result ") + RunResultText(a.result) + " / " + RunResultText(b.result);
    if (a.failedFile != b.failedFile || a.failedErrno != b.failedErrno)
        return "failed file " + a.failedFile + " " + std::to_string(a.failedErrno) + " / " +
               b.failedFile + " " + std::to_string(b.failedErrno);
    for (size_t i = 0; i < std::max(a.log.size(), b.log.size()); ++i) {
        const std::string x = i < a.log.size() ? a.log[i] : "(end)";
        const std::string y = i < b.log.size() ? b.log[i] : "(end)";
        if (x != y)
            return "event " + std::to_string(i) + ": " + x + " / " + y;
    }
    for (const auto& [name, bytes] : a.files) {
        const auto other = b.files.find(name);
        if (other == b.files.end())
            return name + " only in the first";
        if (other->second != bytes)
            return name + " differs: " + std::to_string(bytes.size()) + " / " +
                   std::to_string(other->second.size()) + " bytes";
    }
    for (const auto& [name, bytes] : b.files)
        if (!a.files.count(name))
            return name + " only in the second";
    return "";
}

// The outcome without its progress events, and those events alone.
Outcome WithoutProgress(Outcome o) {
    std::erase_if(o.log, [](const std::string& line) { return line.starts_with("progress "); });
    return o;
}
std::vector<std::string> Progress(const Outcome& o) {
    std::vector<std::string> p;
    for (const std::string& line : o.log)
        if (line.starts_with("progress "))
            p.push_back(line);
    return p;
}

// The first rows of a table's text.
std::string FirstRows(const std::string& text, int rows) {
    size_t end = 0;
    for (int i = 0; i < rows; ++i)
        end = text.find('\n', end) + 1;
    return text.substr(0, end);
}

class RunOverlapTest : public ::testing::Test {
protected:
    TempDir dir;
    fs::path input = dir.path() / "wave.txt";
    int folders = 0;

    void SetUp() override {
        // 2^15 samples: the engine and the tables take their threaded paths.
        WriteColumn(input, Tone(1 << 15, 1.0, 1.0, 900, 0.3, 7000));
    }

    // A new empty folder for a run's tables.
    fs::path NewFolder() {
        const fs::path f = dir.path() / ("run" + std::to_string(++folders));
        fs::create_directory(f);
        return f;
    }

    // One run into folder on threads, as plan says; no assertion here (it also runs in a
    // forked child).
    Outcome RunIn(const fs::path& folder, int threads, const Plan& plan) {
        if (plan.previous)
            for (const char* name : {"out_IFFT.d", "out_FZIKO.d"})
                WriteFile(folder / name, kPrevious);
        CRunSettings o = OptionsFor(input, folder, 256.0, true, true);
        o.m_dCutHigh = 100.0; // the band cut takes the upper tone away
        if (plan.settings)
            plan.settings(o);
        CLoggedRun run(folder, plan);
        run.m_bHeader = plan.header;
        run.Prepare(o);
        run.FFTRun().SetThreads(threads);
        Outcome out;
        out.result = run.RunLogged();
        const fs::path failed(run.FFTRun().GetFailedFile());
        out.failedFile =
            failed.parent_path() == folder ? failed.filename().string() : failed.string();
        out.failedErrno = run.FFTRun().GetFailedErrno();
        out.log = std::move(run.log);
        out.files = FilesIn(folder);
        return out;
    }

    // The tables of a full run on one thread without a heading.
    std::map<std::string, std::string> Reference(const Plan& plan = {}) {
        Plan full = plan;
        full.stopStage.clear();
        full.header = false;
        full.previous = false;
        return RunIn(NewFolder(), 1, full).files;
    }
};

// Every case on 1, 2 and 4 threads: the same log, outcome and files as on one thread; and what
// the case leaves: tables before the stopped one complete, the stopped one with the rows before
// the stop, later ones not written (a previous file of their names untouched).
TEST_F(RunOverlapTest, EveryThreadCountShowsAndWritesTheSame) {
    struct Case {
        const char* what;
        Plan plan;
        RunResult result;
    };
    const int lastBin = 1 << 14;
    const std::vector<Case> cases = {
        {"full run", Plan(), RunResult::Normal},
        {"Yes before the spectrum's first row", Plan::Stop(kSpectrumOutput, 1),
         RunResult::StoppedIDFT},
        {"Yes mid-way in the spectrum, previous later tables",
         Plan::Stop(kSpectrumOutput, 5000).WithPrevious(), RunResult::StoppedIDFT},
        {"Yes before the spectrum's last row", Plan::Stop(kSpectrumOutput, lastBin).WithPrevious(),
         RunResult::StoppedIDFT},
        {"Yes before the first lag, previous later tables",
         Plan::Stop(kZikoOutput, 1).WithPrevious(), RunResult::StoppedZiko},
        // The first row of the autocorrelation's second block of rows.
        {"Yes mid-way in the autocorrelation", Plan::Stop(kZikoOutput, 7510),
         RunResult::StoppedZiko},
        {"No in the spectrum", Plan::Stop(kSpectrumOutput, 5000, false), RunResult::Normal},
        {"No in the autocorrelation", Plan::Stop(kZikoOutput, 7510, false).WithPrevious(),
         RunResult::Normal},
        {"heading lines", Plan().WithHeading(), RunResult::Normal},
        {"heading lines, Yes mid-way in the autocorrelation",
         Plan::Stop(kZikoOutput, 7000).WithHeading(), RunResult::StoppedZiko},
    };
    const auto reference = Reference();
    ASSERT_EQ(reference.size(), 3u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome one = RunIn(NewFolder(), 1, c.plan);
        EXPECT_EQ(one.result, c.result);
        EXPECT_EQ(one.Questions(), c.plan.stopStage.empty() ? 0 : 1);
        EXPECT_EQ(one.Statuses().back(), RunResultText(c.result));
        if (c.result == RunResult::Normal) {
            EXPECT_EQ(one.Statuses(), kCompleteRun);
        }
        // The table stopped in (3 for none), and what each table holds.
        const int stopped = c.plan.stopStage.empty() || !c.plan.answer ? 3
                            : c.plan.stopStage == kSpectrumOutput      ? 0
                                                                       : 2;
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(kTables[i]);
            const auto file = one.files.find(kTables[i]);
            ASSERT_EQ(file != one.files.end(), i <= stopped || c.plan.previous);
            if (i > stopped) {
                if (c.plan.previous) {
                    EXPECT_TRUE(file->second == kPrevious) << file->second.size() << " bytes";
                }
                continue;
            }
            std::string body = file->second;
            if (c.plan.header) {
                // "#", then a label for each of the row's cells.
                const std::string heading = FirstRows(body, 1);
                body = body.substr(heading.size());
                const std::string& row = FirstRows(reference.at(kTables[i]), 1);
                ASSERT_TRUE(heading.starts_with("# ")) << heading;
                EXPECT_EQ(std::count(heading.begin(), heading.end(), '\t') + 1,
                          static_cast<long>(row.size() / 19))
                    << heading;
            }
            const std::string& full = reference.at(kTables[i]);
            EXPECT_TRUE(body == (i == stopped ? FirstRows(full, c.plan.stopAt - 1) : full))
                << body.size() << " bytes";
        }
        for (int threads : {2, 4}) {
            SCOPED_TRACE(threads);
            EXPECT_EQ(Difference(one, RunIn(NewFolder(), threads, c.plan)), "");
        }
    }
}

// A file size limit stands for a full disk (a write beyond it fails with EFBIG): the spectrum
// table fits and then the inverse table does not, or both fit and the autocorrelation table
// does not. The run ends alike on one, two and four threads, the failed table and those after it
// leaving their previous files untouched. Each run is a forked child's, which sends its outcome
// and log through a pipe; the parent reads the files it left.
TEST_F(RunOverlapTest, AFailingDiskEndsTheRunAlikeAtEveryThreadCount) {
    struct Case {
        const char* what;
        int fftCells, ifftCells; // the first so many columns ticked (all the autocorrelation's)
        rlim_t limit;            // spectrum 39 bytes a row, inverse 20 or 58, autocorrelation 58
        RunResult result;
        int failed; // the table that fails
    };
    const Case cases[] = {
        {"the inverse table does not fit", 2, 3, 1 << 20, RunResult::IFFTWriteError, 1},
        {"the autocorrelation table does not fit", 2, 1, 800000, RunResult::ZikoWriteError, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Plan plan;
        plan.previous = true;
        plan.settings = [&c](CRunSettings& o) {
            for (int i = 0; i < kFftColumns; ++i)
                o.m_bFFTColumns[i] = i < c.fftCells;
            for (int i = 0; i < kIfftColumns; ++i)
                o.m_bIFFTColumns[i] = i < c.ifftCells;
        };
        const auto reference = Reference(plan);
        ASSERT_LE(reference.at("out_FFT.d").size(), c.limit);
        ASSERT_GT(reference.at(kTables[c.failed]).size(), c.limit);
        std::vector<Outcome> outcomes;
        for (int threads : {1, 2, 4}) {
            SCOPED_TRACE(threads);
            const fs::path folder = NewFolder();
            int fds[2];
            ASSERT_EQ(pipe(fds), 0);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(fds[0]);
                signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{c.limit, c.limit};
                setrlimit(RLIMIT_FSIZE, &limit);
                const Outcome o = RunIn(folder, threads, plan);
                std::string text = std::to_string(static_cast<int>(o.result)) + "\n" +
                                   std::to_string(o.failedErrno) + "\n" + o.failedFile + "\n";
                for (const std::string& line : o.log)
                    text += line + "\n";
                for (size_t done = 0; done < text.size();) {
                    const ssize_t n = write(fds[1], text.data() + done, text.size() - done);
                    if (n <= 0)
                        _exit(2);
                    done += static_cast<size_t>(n);
                }
                _exit(0);
            }
            close(fds[1]);
            std::string text;
            char buf[1 << 16];
            ssize_t n;
            while ((n = read(fds[0], buf, sizeof buf)) > 0)
                text.append(buf, static_cast<size_t>(n));
            close(fds[0]);
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            const std::vector<std::string> lines = Lines(text);
            ASSERT_GE(lines.size(), 3u);
            Outcome o;
            o.result = static_cast<RunResult>(std::stoi(lines[0]));
            o.failedErrno = std::stoi(lines[1]);
            o.failedFile = lines[2];
            o.log.assign(lines.begin() + 3, lines.end());
            o.files = FilesIn(folder);

            EXPECT_EQ(o.result, c.result);
            EXPECT_EQ(o.failedFile, kTables[c.failed]);
            EXPECT_EQ(o.failedErrno, EFBIG);
            EXPECT_EQ(o.Statuses().back(), RunResultText(c.result));
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(o.files.at(kTables[i]) ==
                            (i < c.failed ? reference.at(kTables[i]) : kPrevious))
                    << kTables[i];
            EXPECT_EQ(o.files.size(), 3u) << "no temporary file is left";
            outcomes.push_back(std::move(o));
        }
        // Every event but the progress positions alike. One thread notices the failure only
        // when its stream's buffer reaches the file (here: at the close, after every row's
        // position), several threads (from three on, which format the rows in blocks) at the
        // block that crosses the limit: their positions are the first of one thread's.
        const auto one = Progress(outcomes[0]);
        for (size_t i = 1; i < outcomes.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(Difference(WithoutProgress(outcomes[0]), WithoutProgress(outcomes[i])), "");
            const auto several = Progress(outcomes[i]);
            EXPECT_TRUE(several.size() <= one.size() &&
                        std::equal(several.begin(), several.end(), one.begin()))
                << several.size() << " / " << one.size() << " positions";
        }
    }
}

// The inverse table bound for a FIFO: its reader gets the one-thread table, and the run opens
// it only once the spectrum table has its name; the rest of the run as on one thread. With a
// stop in the spectrum table the run never opens it.
TEST_F(RunOverlapTest, AnInverseTableBoundForAFifo) {
    const auto reference = Reference();
    struct Case {
        const char* what;
        Plan plan;
        RunResult result;
    };
    const std::vector<Case> cases = {
        {"full run", Plan(), RunResult::Normal},
        {"Yes mid-way in the spectrum", Plan::Stop(kSpectrumOutput, 5000), RunResult::StoppedIDFT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool stops = !c.plan.stopStage.empty();
        std::vector<Outcome> outcomes;
        for (int threads : {1, 2, 4}) {
            SCOPED_TRACE(threads);
            const fs::path folder = NewFolder();
            const fs::path fifo = folder / "out_IFFT.d", fft = folder / "out_FFT.d";
            ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
            Outcome o;
            if (stops) {
                // A reader that is there from the start and never reads: a writer that opened
                // would show as data or as a hang-up.
                const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
                ASSERT_GE(fd, 0);
                o = RunIn(folder, threads, c.plan);
                pollfd p = {fd, POLLIN, 0};
                EXPECT_EQ(poll(&p, 1, 0), 0) << "the run opened the FIFO";
                close(fd);
            } else {
                std::string got;
                bool fftAtOpen = false, fftAtFirstData = false;
                std::atomic<bool> done{false};
                std::thread reader([&] {
                    const int fd = open(fifo.c_str(), O_RDONLY);
                    fftAtOpen = fs::exists(fft);
                    char buf[1 << 16];
                    ssize_t n;
                    while (fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0) {
                        if (got.empty())
                            fftAtFirstData = fs::exists(fft);
                        got.append(buf, static_cast<size_t>(n));
                    }
                    if (fd >= 0)
                        close(fd);
                    done = true;
                });
                o = RunIn(folder, threads, c.plan);
                // A reader still waiting (a run that never opened the FIFO) is let go.
                while (!done) {
                    const int w = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                    if (w >= 0)
                        close(w);
                    std::this_thread::yield();
                }
                reader.join();
                EXPECT_TRUE(got == reference.at("out_IFFT.d")) << got.size() << " bytes";
                EXPECT_TRUE(fftAtOpen);
                EXPECT_TRUE(fftAtFirstData);
            }
            EXPECT_EQ(o.result, c.result);
            EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
            EXPECT_TRUE(o.files.at("out_FFT.d") ==
                        (stops ? FirstRows(reference.at("out_FFT.d"), c.plan.stopAt - 1)
                               : reference.at("out_FFT.d")));
            EXPECT_EQ(o.files.count("out_FZIKO.d"), stops ? 0u : 1u);
            if (!stops) {
                EXPECT_TRUE(o.files.at("out_FZIKO.d") == reference.at("out_FZIKO.d"));
            }
            outcomes.push_back(std::move(o));
        }
        for (size_t i = 1; i < outcomes.size(); ++i)
            EXPECT_EQ(Difference(outcomes[0], outcomes[i]), "") << i;
    }
}

} // namespace
