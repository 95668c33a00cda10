// The batch front end's runs: one input or several (N at once), standard input and output,
// the stop signals, the status texts and what went wrong with a file.
#include "BatchRun.h"

#include "BatchPlot.h"
#include "Language.h"
#include "PeakFinder.h"
#include "PowerOfTwo.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <new>
#include <poll.h>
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
// Without a thread to spare for them, they keep their default action: the first ends the
// program at once (the tables are linked into place only when complete).
class CStopSignals {
public:
    CStopSignals() {
        sigemptyset(&m_set);
        for (int sig : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&m_set, sig);
        // Blocked here, before any other thread exists, so that every thread inherits it.
        pthread_sigmask(SIG_BLOCK, &m_set, nullptr);
        try {
            m_thread = std::thread([this] { Watch(); });
        } catch (const std::system_error& e) {
            pthread_sigmask(SIG_UNBLOCK, &m_set, nullptr);
            std::fprintf(stderr,
                         "quavio-batch: warning: no thread could be started for the stop signals "
                         "(%s); a signal ends the program at once\n",
                         std::strerror(e.code().value()));
        }
    }
    ~CStopSignals() {
        if (!m_thread.joinable())
            return;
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
    // Whether a stop was asked for (the first signal came).
    bool Stopped() {
        std::lock_guard lock(m_lock);
        return m_bStopped;
    }
    // Not 0 once a stop was asked for: the stop flag of what is written after the runs.
    const std::atomic<int>* Flag() const { return &m_nStopped; }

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
            m_nStopped = 1;
            for (CFFTRun* run : m_runs)
                run->RequestStop();
        }
    }

    sigset_t m_set;
    std::thread m_thread;
    std::atomic<bool> m_bDone{false};
    std::mutex m_lock;
    std::vector<CFFTRun*> m_runs;
    bool m_bStopped = false;
    std::atomic<int> m_nStopped{0};
};

// Standard input as a file the reader can count and read again: itself when it is a regular
// file, otherwise a copy in a temporary file that is gone as soon as it is closed. The copy
// looks at the stop between reads and at least every 100 ms while standard input is idle.
class CStdinFile {
public:
    ~CStdinFile() { Drop(); }
    // The path of the data, or "" when it could not be taken (errno then says why) or when
    // stopped() turned true during the copy (WasStopped; the copy is gone then).
    std::string Take(const std::function<bool()>& stopped) {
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
            if (stopped()) {
                Drop(); // its blocks are freed at once
                m_bStopped = true;
                return "";
            }
            pollfd in = {STDIN_FILENO, POLLIN, 0};
            const int ready = ::poll(&in, 1, 100);
            if (ready == 0 || (ready < 0 && errno == EINTR))
                continue;
            const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n == 0)
                break;
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN)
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
    bool WasStopped() const { return m_bStopped; }

private:
    void Drop() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    int m_fd = -1;
    bool m_bStopped = false;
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
    for (std::string* path : {&s.m_strFFT, &s.m_strIFFT, &s.m_strZIKO, &s.m_spectral.strPsd,
                              &s.m_spectral.strSpectrogram})
        if (*path == "-")
            *path = kStdout;
}

// A closed standard descriptor (0, 1, 2) is held by a stand-in that takes no read or write (an
// O_PATH descriptor), so that no file the program opens gets its number: "-" then fails with
// EBADF instead of reaching an input or a table that took the number.
void HoldClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        const int held = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (held >= 0 && held != fd) {
            ::dup3(held, fd, O_CLOEXEC);
            ::close(held);
        }
    }
}

// Why the runs cannot go as asked: a table or the picture that would replace an input file (its
// data lost) or be written twice; "" when none does. Checked across every run of the call (the
// picture is of the one input it is allowed with, the overlay picture of them all).
std::string FindClashes(const std::vector<CRunSettings>& runs, const std::string& stdinPath,
                        const std::string& plot, const std::string& overlay,
                        const std::string& spectrogram) {
    static const char* const kOptions[kTableCount] = {"--fft-out", "--ifft-out", "--ziko-out"};
    std::vector<std::string> tables, options;
    for (const CRunSettings& s : runs) {
        const std::vector<std::string> written = s.WrittenTables();
        for (std::size_t i = 0; i < written.size(); ++i) {
            tables.push_back(written[i]);
            options.emplace_back(kOptions[i % kTableCount]);
        }
    }
    for (const auto& [path, option] : {std::pair{&plot, "--plot"}, {&overlay, "--plot-overlay"},
                                       {&spectrogram, "--spectrogram"}})
        if (!path->empty()) {
            tables.push_back(*path);
            options.emplace_back(option);
        }
    for (const CRunSettings& s : runs)
        for (const auto& [path, option] : {std::pair{&s.m_spectral.strPsd, "--psd-out"},
                                           {&s.m_spectral.strSpectrogram, "--spectrogram-out"}})
            if (!path->empty()) {
                tables.push_back(*path);
                options.emplace_back(option);
            }
    auto table = [&](int i) {
        const std::size_t at = static_cast<size_t>(i);
        return options[at] + " " + ShownName(tables[at], "");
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
// The peaks and the picture of a run that kept its numbers; false when one of them failed. A
// stop (the signals' flag) ends the picture's wait for a FIFO's reader or a pipe's room.
bool Present(const CBatchCall& call, const CBatchRun& run, int code, const std::atomic<int>* stop) {
    const std::shared_ptr<const CViewData> data = run.FFTRun().GetViewData();
    if (!data) {
        // The run ended before its spectrum: nothing to show, and its status says why.
        if (code == 0)
            std::fputs("quavio-batch: the run computed no spectrum to show\n", stderr);
        return code != 0;
    }
    bool ok = true;
    if (call.m_nPeaks > 0) {
        const std::string text = SpectrumPeaksText(*data, call.m_nPeaks);
        ok = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
             std::fflush(stdout) == 0;
        if (!ok)
            std::fprintf(stderr, "quavio-batch: standard output: %s\n", std::strerror(errno));
    }
    if (!call.m_strSpectrogramPicture.empty()) {
        const CSpectralOptions& o = call.m_settings.m_spectral;
        std::string why;
        if (!PlotSpectrogram(data, call.m_strSpectrogramPicture, o.nSegment, o.dOverlap,
                             WindowName(o.AveragingWindow()), stop, why)) {
            if (why.find(call.m_strSpectrogramPicture) == std::string::npos)
                why = call.m_strSpectrogramPicture + ": " + why;
            std::fprintf(stderr, "quavio-batch: %s\n", why.c_str());
            ok = false;
        }
    }
    if (!call.m_strPlot.empty()) {
        std::string why;
        if (!PlotSpectrum(data, call.m_strPlot, static_cast<int>(call.m_ePlotY), call.m_bPlotLogX,
                          static_cast<int>(call.m_ePlotYScale), call.m_nPlotPeaks, stop, why)) {
            // The picture's reasons name its file already.
            if (why.find(call.m_strPlot) == std::string::npos)
                why = call.m_strPlot + ": " + why;
            std::fprintf(stderr, "quavio-batch: %s\n", why.c_str());
            ok = false;
        }
    }
    return ok;
}

// The overlay picture of the runs that computed a spectrum, in input order; the others are left
// out with a warning. False when the picture could not be written.
bool DrawOverlay(const CBatchCall& call,
                 const std::vector<std::shared_ptr<const CViewData>>& spectra,
                 const std::vector<std::string>& names, const std::vector<CRunSettings>& runs,
                 const std::string& stdinPath, const std::atomic<int>* stop) {
    std::vector<std::shared_ptr<const CViewData>> drawn;
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < spectra.size(); ++i) {
        const std::string name =
            names[i].empty() ? ShownName(runs[i].m_strInput, stdinPath) : names[i];
        if (spectra[i] && !spectra[i]->spectrum.empty()) {
            drawn.push_back(spectra[i]);
            shown.push_back(name);
        } else {
            std::fprintf(stderr,
                         "quavio-batch: %s: warning: its run failed; left out of the "
                         "--plot-overlay picture\n",
                         name.c_str());
        }
    }
    if (drawn.empty()) {
        // Every run failed, and its exit code says so already.
        std::fprintf(stderr, "quavio-batch: %s: warning: no spectrum to draw; not written\n",
                     call.m_strPlotOverlay.c_str());
        return true;
    }
    std::string why;
    if (!PlotOverlay(drawn, shown, call.m_strPlotOverlay, static_cast<int>(call.m_ePlotY),
                     call.m_bPlotLogX, static_cast<int>(call.m_ePlotYScale), call.m_nPlotPeaks,
                     stop, why)) {
        if (why.find(call.m_strPlotOverlay) == std::string::npos)
            why = call.m_strPlotOverlay + ": " + why;
        std::fprintf(stderr, "quavio-batch: %s\n", why.c_str());
        return false;
    }
    return true;
}
} // namespace

void CBatchRun::Prepare(const CRunSettings& settings) {
    m_run.SetSettings(settings);
    if (m_strShownInput.empty())
        m_strShownInput = settings.m_strInput;
    m_run.TickAsSettings();
    m_run.ClearStop();
}

namespace {
// The bytes this process has read (rchar) or written (wchar) so far; -1 when unknown.
long long IOCounter(const char* name) {
    FILE* f = std::fopen("/proc/self/io", "r");
    if (!f)
        return -1;
    char key[32];
    long long value = -1, v = 0;
    while (std::fscanf(f, "%31[^:]: %lld\n", key, &v) == 2)
        if (std::strcmp(key, name) == 0)
            value = v;
    std::fclose(f);
    return value;
}
} // namespace

RunResult CBatchRun::Run() {
    {
        std::jthread watch;
        if (m_pLog && m_bBar)
            watch = std::jthread([this](std::stop_token stop) { WatchIO(stop); });
        m_run.Run();
    }
    if (m_pLog && m_bFileLine) {
        std::fputs("\r\033[K", m_pLog); // the run's end line takes its place
        std::fflush(m_pLog);
    } else if (m_pLog && m_nBarPos >= 0) {
        std::fputc('\n', m_pLog);
    }
    m_nBarPos = -1;
    return m_run.GetRunResult();
}

void CBatchRun::OnRunStatus(const char* text) {
    ShowStatus(text);
}

void CBatchRun::OnRunResult(RunResult result) {
    ShowStatus(RunResultText(result));
}

void CBatchRun::ShowStatus(const char* text) {
    if (!m_pLog)
        return;
    const CRunSettings& settings = m_run.Settings();
    std::lock_guard lock(m_drawLock);
    m_pStage = text;
    m_nStageIO = -1;
    struct stat st = {};
    // The texts come translated (Tr), each msgid's translation always at the same address.
    if (m_bBar && (text == Tr(kStatusCountLines) || text == Tr(kStatusReadData)) &&
        ::stat(settings.m_strInput.c_str(), &st) == 0 && st.st_size > 0) {
        m_nStageIO = IOCounter("rchar");
        m_nStageBytes = st.st_size;
    } else if (m_bBar && text == Tr(kStatusIFFTOutput) && m_nIFFTBytes > 0) {
        m_nStageIO = IOCounter("wchar");
        m_nStageBytes = m_nIFFTBytes;
    }
    if (m_bFileLine) {
        std::fprintf(m_pLog, "\r\033[K%s: %s", m_strShownInput.c_str(), text);
        m_nBarPos = -1;
    } else {
        if (m_nBarPos >= 0)
            std::fputc('\n', m_pLog);
        m_nBarPos = -1;
        std::fprintf(m_pLog, "%s\n", text);
    }
    std::fflush(m_pLog);
}

void CBatchRun::OnRunProgress(int nPos) {
    if (!m_pLog || !m_bBar)
        return;
    std::lock_guard lock(m_drawLock);
    if (nPos != m_nBarPos)
        DrawBar(nPos);
}

void CBatchRun::DrawBar(int nPos) {
    constexpr int kWidth = 40;
    char bar[kWidth + 1];
    const int filled = std::clamp(nPos, 0, 100) * kWidth / 100;
    std::memset(bar, '#', static_cast<size_t>(filled));
    std::memset(bar + filled, '.', static_cast<size_t>(kWidth - filled));
    bar[kWidth] = '\0';
    if (m_bFileLine)
        std::fprintf(m_pLog, "\r\033[K%s: %s [%s] %3d%%", m_strShownInput.c_str(), m_pStage, bar,
                     nPos);
    else
        std::fprintf(m_pLog, "\r[%s] %3d%%", bar, nPos);
    std::fflush(m_pLog);
    m_nBarPos = nPos;
}

void CBatchRun::WatchIO(std::stop_token stop) {
    std::mutex sleepLock;
    std::condition_variable_any wake;
    std::unique_lock sleeping(sleepLock);
    for (;;) {
        wake.wait_for(sleeping, stop, std::chrono::milliseconds(100), [] { return false; });
        if (stop.stop_requested())
            return;
        std::lock_guard lock(m_drawLock);
        if (m_nStageIO < 0)
            continue;
        const bool reading = m_pStage != Tr(kStatusIFFTOutput);
        const long long done = IOCounter(reading ? "rchar" : "wchar") - m_nStageIO;
        // At most 99 until the stage ends: the bytes expected are an estimate.
        const int pos = static_cast<int>(std::clamp(done * 100 / m_nStageBytes, 0LL, 99LL));
        if (pos != m_nBarPos && (pos > 0 || m_nBarPos >= 0))
            DrawBar(pos);
    }
}

std::string CBatchRun::TableHeading(ColumnTable table, const std::string& path) {
    if (!m_bHeader)
        return {};
    const CSpectralOptions& o = m_run.Settings().m_spectral;
    if (path == o.strPsd)
        return "# frequency\tdensity\tamplitude\n";
    if (path == o.strSpectrogram)
        return "# time\tfrequency\tdensity\n";
    // The columns' labels, for the columns this table holds.
    std::string line = "#";
    for (int i = 1; i <= ColumnsOf(table); ++i) {
        const Column c = ColumnOf(table, i);
        if (m_run.Settings().Ticked(c))
            line += std::string(line.size() > 1 ? "\t" : " ") + Tr(Describe(c).header);
    }
    line += '\n';
    return line;
}

void CBatchRun::OnFileShape(int nLines, int) {
    {
        // The inverse-transform table: a row per sample of the power of two, its ticked cells
        // of 18 characters and a tab each, and the line feed.
        long long n = 1;
        while (n < nLines)
            n *= 2;
        const bool* ticks = m_run.Settings().m_bIFFTColumns;
        const long long cells = std::count(ticks, ticks + kIfftColumns, true);
        std::lock_guard lock(m_drawLock);
        m_nIFFTBytes = n * (19 * cells + 1);
    }
    int exponent = 0;
    if (m_pLog && m_run.Settings().m_spectral.bZeroPad && !IsPowerOfTwo(nLines, exponent) &&
        exponent < 30)
        std::fprintf(m_pLog, Tr("quavio-batch: %s: N = %d: %d samples padded with zeros\n"),
                     m_strShownInput.c_str(), PowerOfTwo(exponent + 1), nLines);
}

void CBatchRun::OnRunWarning(const RunWarning& warning) {
    if (!m_pWarn)
        return;
    // The run goes on, but says so, on a line of its own below a progress bar.
    std::lock_guard lock(m_drawLock);
    char line[1024];
    switch (warning.kind) {
    case RunWarning::Kind::ColumnBeyondFile:
        // As specified, a column beyond the file reads as zeros.
        std::snprintf(line, sizeof line,
                      "quavio-batch: %s: warning: column %d is beyond the file's %lld "
                      "column%s; the series is read as zeros\n",
                      m_strShownInput.c_str(), warning.nColumn, warning.nCount,
                      warning.nCount == 1 ? "" : "s");
        break;
    case RunWarning::Kind::SeriesShorterThanSegment:
        std::snprintf(line, sizeof line,
                      Tr("quavio-batch: %s: warning: the series of %lld samples is shorter than a "
                         "segment of %lld; no averaged spectrum or spectrogram written\n"),
                      m_strShownInput.c_str(), warning.nCount, warning.nSegment);
        break;
    default:
        return;
    }
    WarnLine(line);
}

void CBatchRun::WarnLine(const std::string& line) {
    if (m_pLog && m_pLog == m_pWarn && (m_bFileLine || m_nBarPos >= 0)) {
        std::fputs(m_bFileLine ? "\r\033[K" : "\n", m_pLog);
        m_nBarPos = -1;
    }
    std::fputs(line.c_str(), m_pWarn);
    std::fflush(m_pWarn);
}

void CBatchRun::OnInputNotes(const CInputNotes& notes) {
    if (notes.bRefused) {
        const CInputMessage m = RefusalMessage(notes, Tr("--input auto reads it"));
        m_strRefusal = "quavio-batch: " + PlacedText(m_strShownInput, m) + "\n";
        return;
    }
    std::lock_guard lock(m_drawLock);
    // How the auto rules read the file, among the status texts; the warnings even when quiet.
    if (const std::string how = AutoRulesSummary(notes); !how.empty() && m_pLog && !m_bFileLine)
        std::fprintf(m_pLog, "quavio-batch: %s: %s\n", m_strShownInput.c_str(), how.c_str());
    if (!m_pWarn)
        return;
    // The column beyond the file's is told by OnRunWarning, as before.
    for (CInputMessage m : InputWarnings(notes, false)) {
        m.text = Tr("warning: ") + m.text;
        WarnLine("quavio-batch: " + PlacedText(m_strShownInput, m) + "\n");
    }
}

void CBatchRun::OnFewerThreads(int nThreads, int nAsked, int nErrno) {
    if (!m_pWarn)
        return;
    if (m_pWarn == m_pLog && m_nBarPos >= 0) {
        std::fputc('\n', m_pLog);
        m_nBarPos = -1;
    }
    std::fprintf(m_pWarn,
                 "quavio-batch: %s: warning: only %d of %d threads could be started (%s); "
                 "the run goes on with %d\n",
                 m_strShownInput.c_str(), nThreads, nAsked, std::strerror(nErrno), nThreads);
    std::fflush(m_pWarn);
}

int RunBatchProgram(const CBatchCall& call) {
    try {
        HoldClosedStandardDescriptors();
        CStopSignals signals;
        CStdinFile stdinFile;
        std::string stdinPath;
        std::vector<CRunSettings> runs;
        for (std::size_t i = 0; i < call.m_inputs.size(); ++i) {
            CRunSettings s = call.RunSettingsFor(i);
            if (const std::string note = call.TablesFolderNote(i); !note.empty())
                std::fputs(note.c_str(), stderr);
            if (s.m_strInput == "-") {
                stdinPath = stdinFile.Take([&signals] { return signals.Stopped(); });
                if (stdinFile.WasStopped()) {
                    // A stop before any run began, while standard input was read.
                    const std::string text =
                        std::string(call.m_inputs.size() > 1 ? "standard input: " : "") +
                        RunResultText(RunResult::StoppedRead) + "\n";
                    std::fwrite(text.data(), 1, text.size(), stderr);
                    return BatchExitCode(RunResult::StoppedRead);
                }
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
        if (const std::string clash =
                FindClashes(runs, stdinPath, call.m_strPlot, call.m_strPlotOverlay,
                            call.m_strSpectrogramPicture);
            !clash.empty()) {
            std::fprintf(stderr, "quavio-batch: %s\n(see quavio-batch --help)\n", clash.c_str());
            return kBatchExitUsage;
        }

        const bool several = runs.size() > 1;
        const int jobs = std::clamp<int>(call.m_nJobs, 1, static_cast<int>(runs.size()));
        // The machine's cores, shared among the runs at once.
        int threads = call.m_nThreads > 0 ? call.m_nThreads
                                          : std::max(1, CWorkerPool::DefaultThreads() / jobs);
        // Runs at once share one pool of no more threads than the cores the process may use
        // (beside the runs' own), each run at most its part of them at once, so that no run
        // holds the others' tables up; a run alone has a pool of its own.
        std::unique_ptr<CWorkerPool> shared;
        if (jobs > 1 && threads > 1) {
            const int workers = static_cast<int>(
                std::min<long long>(CWorkerPool::Cores(), jobs * (threads - 1LL)));
            shared = std::make_unique<CWorkerPool>(1 + workers);
            threads = std::min(threads, 1 + (workers + jobs - 1) / jobs);
        }
        std::atomic<std::size_t> next{0};
        std::vector<int> codes(runs.size(), kBatchExitInternal);
        const bool overlay = !call.m_strPlotOverlay.empty();
        // The spectra of the overlay picture, by input, and the name each is shown by.
        std::vector<std::shared_ptr<const CViewData>> spectra(runs.size());
        std::vector<std::string> names(runs.size());
        auto worker = [&] {
            for (std::size_t i; (i = next++) < runs.size();) {
                CBatchRun run;
                run.m_strShownInput = ShownName(runs[i].m_strInput, stdinPath);
                // Quiet, a run says only how it failed (its final status and the file's reason).
                // Several inputs one after another on a terminal: a progress line each.
                const bool terminal = !call.m_bQuiet && ::isatty(STDERR_FILENO) != 0;
                run.m_bFileLine = several && jobs == 1 && terminal;
                run.m_pLog = (several && !run.m_bFileLine) || call.m_bQuiet ? nullptr : stderr;
                run.m_bBar = run.m_pLog && terminal;
                run.m_bHeader = call.m_bHeader;
                run.Prepare(runs[i]);
                const bool presented = !call.m_strPlot.empty() || call.m_nPeaks > 0 ||
                                       !call.m_strSpectrogramPicture.empty();
                run.FFTRun().KeepViewData(presented || overlay);
                run.FFTRun().SetThreads(threads, shared.get());
                if (!signals.Add(&run.FFTRun())) {
                    const std::string text = run.m_strShownInput + ": not run (stopped)\n";
                    std::fwrite(text.data(), 1, text.size(), stderr);
                    continue;
                }
                const RunResult result = run.Run();
                signals.Remove(&run.FFTRun());
                codes[i] = BatchExitCode(result);
                if (presented && run.FFTRun().KeepsViewData() &&
                    !Present(call, run, codes[i], signals.Flag()))
                    codes[i] = std::max(codes[i], kBatchExitInternal);
                names[i] = run.m_strShownInput;
                if (overlay && codes[i] == 0)
                    spectra[i] = run.FFTRun().GetViewData();
                // After the final status text: the file and the system's reason, if any.
                std::string failure;
                if (const CFFTRun& done = run.FFTRun(); !done.GetFailedFile().empty())
                    failure = "quavio-batch: " + ShownName(done.GetFailedFile(), stdinPath) + ": " +
                              std::strerror(done.GetFailedErrno()) + "\n";
                failure += run.m_strRefusal;
                // One write per run, so that the lines of runs at once never mix.
                const bool said = call.m_bQuiet ? result != RunResult::Normal : several;
                const std::string end =
                    said ? run.m_strShownInput + ": " + RunResultText(result) + "\n" : "";
                const std::string text = end + failure;
                std::fwrite(text.data(), 1, text.size(), stderr);
            }
        };
        std::vector<std::jthread> pool; // joined however this block is left
        try {
            pool.reserve(static_cast<std::size_t>(jobs - 1));
            for (int j = 1; j < jobs; ++j)
                pool.emplace_back(worker);
        } catch (const std::system_error& e) {
            // The runs go on, fewer at once: each thread takes the next input when it is free.
            std::fprintf(stderr,
                         "quavio-batch: warning: only %zu of %d runs at once could be started "
                         "(%s); the runs go on %zu at a time\n",
                         pool.size() + 1, jobs, std::strerror(e.code().value()), pool.size() + 1);
        }
        worker();
        for (std::jthread& t : pool)
            t.join();
        const int code = *std::max_element(codes.begin(), codes.end());
        if (overlay && !DrawOverlay(call, spectra, names, runs, stdinPath, signals.Flag()))
            return std::max(code, kBatchExitInternal);
        return code;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "quavio-batch: not enough memory to set up the run\n");
        return kBatchExitInternal;
    } catch (const std::system_error& e) {
        std::fprintf(stderr, "quavio-batch: %s\n", e.what());
        return kBatchExitInternal;
    }
}
