// The batch front end's runs: one input or several (N at once), standard input and output,
// the stop signals, the status texts and what went wrong with a file.
#include "BatchRun.h"

#include "BatchPlot.h"
#include "PeakFinder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <pthread.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
constexpr char kStdout[] = "/dev/stdout";

// Ctrl+C, SIGTERM and SIGHUP, taken by a thread of their own (so that no handler runs in the
// middle of a run): the first stops every run as Stop answered Yes, after its last complete
// row; the second ends the program at once. Signals that come after the runs change nothing.
class CStopSignals {
public:
    CStopSignals() {
        sigemptyset(&m_set);
        for (int sig : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&m_set, sig);
        // Blocked here, before any other thread exists, so that every thread inherits it.
        pthread_sigmask(SIG_BLOCK, &m_set, nullptr);
        m_thread = std::thread([this] { Watch(); });
    }
    ~CStopSignals() {
        m_bDone = true;
        pthread_kill(m_thread.native_handle(), SIGHUP); // wakes the watcher to end
        m_thread.join();
    }
    CStopSignals(const CStopSignals&) = delete;
    CStopSignals& operator=(const CStopSignals&) = delete;

    // A run that a signal stops while it goes on; false once a stop was asked for.
    bool Add(CFFTRun* run) {
        std::lock_guard lock(m_lock);
        if (m_bStopped)
            return false;
        m_runs.push_back(run);
        return true;
    }
    void Remove(CFFTRun* run) {
        std::lock_guard lock(m_lock);
        m_runs.erase(std::remove(m_runs.begin(), m_runs.end(), run), m_runs.end());
    }

private:
    void Watch() {
        for (;;) {
            int sig = 0;
            if (sigwait(&m_set, &sig) != 0 || m_bDone)
                return;
            std::lock_guard lock(m_lock);
            if (m_bStopped) {
                // The second signal: its default action, at once.
                signal(sig, SIG_DFL);
                pthread_sigmask(SIG_UNBLOCK, &m_set, nullptr);
                raise(sig);
                return;
            }
            m_bStopped = true;
            for (CFFTRun* run : m_runs)
                run->m_nStop = 1;
        }
    }

    sigset_t m_set;
    std::thread m_thread;
    std::atomic<bool> m_bDone{false};
    std::mutex m_lock;
    std::vector<CFFTRun*> m_runs;
    bool m_bStopped = false;
};

// Standard input as a file the reader can count and read again: itself when it is a regular
// file, otherwise a copy in a temporary file that is gone as soon as it is closed.
class CStdinFile {
public:
    ~CStdinFile() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The path of the data, or "" when it could not be taken (errno then says why).
    std::string Take() {
        struct stat st = {};
        if (::fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode))
            return "/proc/self/fd/0";
        const char* tmp = std::getenv("TMPDIR");
        std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/quavio-stdin-XXXXXX";
        m_fd = ::mkstemp(name.data());
        if (m_fd < 0)
            return "";
        ::unlink(name.c_str());
        char buf[1 << 16];
        for (;;) {
            const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n == 0)
                break;
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return "";
            }
            for (ssize_t done = 0; done < n;) {
                const ssize_t w = ::write(m_fd, buf + done, static_cast<size_t>(n - done));
                if (w < 0 && errno != EINTR)
                    return "";
                done += w > 0 ? w : 0;
            }
        }
        return "/proc/self/fd/" + std::to_string(m_fd);
    }

private:
    int m_fd = -1;
};

// A file's name as the user gave it, for the messages.
std::string ShownName(const std::string& path, const std::string& stdinPath) {
    if (!stdinPath.empty() && path == stdinPath)
        return "standard input";
    if (path == kStdout)
        return "standard output";
    return path;
}

// The table paths of a run as its writer takes them: "-" is standard output.
void ResolveStdout(CRunSettings& s) {
    for (std::string* path : {&s.m_strFFT, &s.m_strIFFT, &s.m_strZIKO})
        if (*path == "-")
            *path = kStdout;
}

// Why the runs cannot go as asked: a table that would replace an input file (its data lost)
// or be written twice; "" when none does. Checked across every run of the call.
std::string FindClashes(const std::vector<CRunSettings>& runs, const std::string& stdinPath) {
    static const char* const kOptions[3] = {"--fft-out", "--ifft-out", "--ziko-out"};
    std::vector<std::string> tables;
    for (const CRunSettings& s : runs)
        for (const std::string& t : s.WrittenTables())
            tables.push_back(t);
    auto table = [&](int i) {
        return std::string(kOptions[i % 3]) + " " + ShownName(tables[static_cast<size_t>(i)], "");
    };
    for (const CRunSettings& s : runs) {
        const PathClash c = FindPathClash(s.m_strInput, tables);
        if (!c.found)
            continue;
        if (c.first == kClashInput)
            return table(c.second) + " names the input file " + ShownName(s.m_strInput, stdinPath) +
                   ": its data would be lost";
        return table(c.second) + " names the same file as " + table(c.first) +
               (runs.size() > 1 ? " (of another input)" : "");
    }
    return "";
}
// The peaks and the picture of a run that kept its numbers; false when one of them failed.
bool Present(const CBatchCall& call, const CBatchRun& run, int code) {
    const std::shared_ptr<const CViewData> data = run.GetViewData();
    if (!data) {
        // The run ended before its spectrum: nothing to show, and its status says why.
        if (code == 0)
            std::fputs("quavio-batch: the run computed no spectrum to show\n", stderr);
        return code != 0;
    }
    bool ok = true;
    if (call.m_nPeaks > 0) {
        const std::string text =
            FormatPeaks(FindPeaks(data->spectrum, data->nN, data->dHz, call.m_nPeaks));
        ok = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
             std::fflush(stdout) == 0;
        if (!ok)
            std::fprintf(stderr, "quavio-batch: standard output: %s\n", std::strerror(errno));
    }
    if (!call.m_strPlot.empty()) {
        std::string why;
        if (!PlotSpectrum(data, call.m_strPlot, static_cast<int>(call.m_ePlotY), call.m_bPlotLogX,
                          static_cast<int>(call.m_ePlotYScale), call.m_nPlotPeaks, why)) {
            // The picture's reasons name its file already.
            if (why.find(call.m_strPlot) == std::string::npos)
                why = call.m_strPlot + ": " + why;
            std::fprintf(stderr, "quavio-batch: %s\n", why.c_str());
            ok = false;
        }
    }
    return ok;
}
} // namespace

void CBatchRun::Prepare(const CRunSettings& settings) {
    m_run = settings;
    if (m_strShownInput.empty())
        m_strShownInput = settings.m_strInput;
    TickAsSettings();
}

RunResult CBatchRun::Run() {
    m_nStop = 0;
    RunFourier();
    m_nStop = 1;
    if (m_pLog && m_nBarPos >= 0) {
        std::fputc('\n', m_pLog);
        m_nBarPos = -1;
    }
    return GetRunResult();
}

void CBatchRun::OnRunStatus(const char* text) {
    if (!m_pLog)
        return;
    if (m_nBarPos >= 0) {
        std::fputc('\n', m_pLog);
        m_nBarPos = -1;
    }
    std::fprintf(m_pLog, "%s\n", text);
    std::fflush(m_pLog);
}

void CBatchRun::OnRunProgress(int nPos) {
    if (!m_pLog || !m_bBar || nPos == m_nBarPos)
        return;
    constexpr int kWidth = 40;
    char bar[kWidth + 1];
    const int filled = std::clamp(nPos, 0, 100) * kWidth / 100;
    std::memset(bar, '#', static_cast<size_t>(filled));
    std::memset(bar + filled, '.', static_cast<size_t>(kWidth - filled));
    bar[kWidth] = '\0';
    std::fprintf(m_pLog, "\r[%s] %3d%%", bar, nPos);
    std::fflush(m_pLog);
    m_nBarPos = nPos;
}

void CBatchRun::OnFileShape(int, int nColumns) {
    // The run goes on as specified (a column beyond the file reads as zeros), but says so.
    if (m_pWarn && m_run.m_nRetu > nColumns)
        std::fprintf(m_pWarn,
                     "quavio-batch: %s: warning: column %d is beyond the file's %d "
                     "column%s; the series is read as zeros\n",
                     m_strShownInput.c_str(), m_run.m_nRetu, nColumns, nColumns == 1 ? "" : "s");
}

int RunBatchProgram(const CBatchCall& call) {
    try {
        CStopSignals signals;
        CStdinFile stdinFile;
        std::string stdinPath;
        std::vector<CRunSettings> runs;
        for (std::size_t i = 0; i < call.m_inputs.size(); ++i) {
            CRunSettings s = call.RunSettingsFor(i);
            if (s.m_strInput == "-") {
                stdinPath = stdinFile.Take();
                if (stdinPath.empty()) {
                    std::fprintf(stderr, "quavio-batch: standard input: %s\n",
                                 std::strerror(errno));
                    return kBatchExitInternal;
                }
                s.m_strInput = stdinPath;
            }
            ResolveStdout(s);
            runs.push_back(std::move(s));
        }
        if (const std::string clash = FindClashes(runs, stdinPath); !clash.empty()) {
            std::fprintf(stderr, "quavio-batch: %s\n(see quavio-batch --help)\n", clash.c_str());
            return kBatchExitUsage;
        }

        const bool several = runs.size() > 1;
        const int jobs = std::clamp<int>(call.m_nJobs, 1, static_cast<int>(runs.size()));
        // The machine's cores, shared among the runs at once.
        const int threads = call.m_nThreads > 0 ? call.m_nThreads
                                                : std::max(1, CWorkerPool::DefaultThreads() / jobs);
        std::atomic<std::size_t> next{0};
        std::vector<int> codes(runs.size(), kBatchExitInternal);
        auto worker = [&] {
            for (std::size_t i; (i = next++) < runs.size();) {
                CBatchRun run;
                run.m_strShownInput = ShownName(runs[i].m_strInput, stdinPath);
                run.m_pLog = several ? nullptr : stderr;
                run.m_bBar = !several && ::isatty(STDERR_FILENO) != 0;
                run.Prepare(runs[i]);
                run.KeepViewData(!call.m_strPlot.empty() || call.m_nPeaks > 0);
                run.SetThreads(threads);
                if (!signals.Add(&run)) {
                    const std::string text = run.m_strShownInput + ": not run (stopped)\n";
                    std::fwrite(text.data(), 1, text.size(), stderr);
                    continue;
                }
                const RunResult result = run.Run();
                signals.Remove(&run);
                codes[i] = BatchExitCode(result);
                if (run.KeepsViewData() && !Present(call, run, codes[i]))
                    codes[i] = std::max(codes[i], kBatchExitInternal);
                // After the final status text: the file and the system's reason, if any.
                std::string failure;
                if (!run.GetFailedFile().empty())
                    failure = "quavio-batch: " + ShownName(run.GetFailedFile(), stdinPath) + ": " +
                              std::strerror(run.GetFailedErrno()) + "\n";
                // One write per run, so that the lines of runs at once never mix.
                const std::string end =
                    several ? run.m_strShownInput + ": " + RunResultText(result) + "\n" : "";
                const std::string text = end + failure;
                std::fwrite(text.data(), 1, text.size(), stderr);
            }
        };
        std::vector<std::thread> pool;
        for (int j = 1; j < jobs; ++j)
            pool.emplace_back(worker);
        worker();
        for (std::thread& t : pool)
            t.join();
        return *std::max_element(codes.begin(), codes.end());
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "quavio-batch: not enough memory to set up the run\n");
        return kBatchExitInternal;
    } catch (const std::system_error& e) {
        std::fprintf(stderr, "quavio-batch: %s\n", e.what());
        return kBatchExitInternal;
    }
}
