// The batch front end: its options, its exit codes and its run without a window.
#include "BatchRun.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unistd.h>

namespace {
struct ExitCode {
    RunResult result;
    int code;
};
constexpr ExitCode kExitCodes[] = {
    {RunResult::Normal, 0},        {RunResult::CannotOpen, 3},     {RunResult::BadFile, 4},
    {RunResult::ReadError, 5},     {RunResult::NoDataMemory, 6},   {RunResult::NoEngineMemory, 7},
    {RunResult::FFTWriteError, 8}, {RunResult::IFFTWriteError, 9}, {RunResult::ZikoWriteError, 10},
    {RunResult::StoppedIDFT, 11},  {RunResult::StoppedZiko, 12},
};

bool ParseDouble(const char* text, double& value) {
    if (!*text)
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    return *end == '\0' && errno != ERANGE;
}

bool ParseInt(const char* text, int& value) {
    if (!*text)
        return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (*end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    value = static_cast<int>(v);
    return true;
}

// "1,2,8": the 1-based columns to tick; an empty list ticks none.
bool ParseColumns(const char* text, bool* ticks, int count) {
    std::fill(ticks, ticks + count, false);
    std::string s(text);
    size_t pos = 0;
    while (pos < s.size()) {
        size_t comma = s.find(',', pos);
        if (comma == std::string::npos)
            comma = s.size();
        int column = 0;
        if (!ParseInt(s.substr(pos, comma - pos).c_str(), column) || column < 1 || column > count)
            return false;
        ticks[column - 1] = true;
        pos = comma + 1;
        if (comma + 1 == s.size())
            return false; // a trailing comma
    }
    return true;
}

std::atomic<std::atomic<int>*> g_pStop{nullptr};

void OnStopSignal(int) {
    // As Stop answered Yes: the run ends after its last complete row. Once the run is over
    // (g_pStop null again) a signal changes nothing.
    if (std::atomic<int>* stop = g_pStop.load())
        stop->store(1);
}

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
} // namespace

BatchParse ParseBatchOptions(int argc, char** argv, CRunSettings& o, std::string& error) {
    o = CRunSettings();
    o.TickAllColumns();
    bool haveInput = false, haveCutHigh = false, haveFFT = false, haveIFFT = false,
         haveZIKO = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char*& out) {
            if (i + 1 >= argc) {
                error = "option " + arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        const char* v = nullptr;
        if (arg == "--help" || arg == "-h")
            return BatchParse::Help;
        if (arg == "--ifft") {
            o.m_bIFFT = true;
        } else if (arg == "--ziko") {
            o.m_bZiko = true;
        } else if (arg == "--column") {
            if (!value(v))
                return BatchParse::Error;
            if (!ParseInt(v, o.m_nRetu)) {
                error = "--column needs a whole number, not '" + std::string(v) + "'";
                return BatchParse::Error;
            }
        } else if (arg == "--hz" || arg == "--cut-low" || arg == "--cut-high") {
            if (!value(v))
                return BatchParse::Error;
            double& target = arg == "--hz"        ? o.m_dHz
                             : arg == "--cut-low" ? o.m_dCutLow
                                                  : o.m_dCutHigh;
            if (!ParseDouble(v, target)) {
                error = arg + " needs a number, not '" + std::string(v) + "'";
                return BatchParse::Error;
            }
            haveCutHigh = haveCutHigh || arg == "--cut-high";
        } else if (arg == "--fft-out" || arg == "--ifft-out" || arg == "--ziko-out") {
            if (!value(v))
                return BatchParse::Error;
            if (arg == "--fft-out")
                o.m_strFFT = v, haveFFT = true;
            else if (arg == "--ifft-out")
                o.m_strIFFT = v, haveIFFT = true;
            else
                o.m_strZIKO = v, haveZIKO = true;
        } else if (arg == "--fft-columns" || arg == "--ifft-columns" || arg == "--ziko-columns") {
            if (!value(v))
                return BatchParse::Error;
            const bool fft = arg == "--fft-columns", ifft = arg == "--ifft-columns";
            bool* ticks = fft ? o.m_bFFTColumns : ifft ? o.m_bIFFTColumns : o.m_bZikoColumns;
            const int count = fft ? 11 : 3;
            if (!ParseColumns(v, ticks, count)) {
                error = arg + " needs column numbers from 1 to " + std::to_string(count) +
                        " separated by commas, not '" + std::string(v) + "'";
                return BatchParse::Error;
            }
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "--") {
            error = "unknown option " + arg;
            return BatchParse::Error;
        } else {
            if (arg == "--") {
                if (i + 1 >= argc)
                    break;
                v = argv[++i];
            } else {
                v = argv[i];
            }
            if (haveInput) {
                error = "only one INPUT file can be given";
                return BatchParse::Error;
            }
            o.m_strInput = v;
            haveInput = true;
        }
    }
    if (!haveInput) {
        error = "no INPUT file given";
        return BatchParse::Error;
    }
    if (!haveCutHigh)
        o.m_dCutHigh = o.m_dHz * 0.5; // what entering the sampling frequency proposes
    // The names a dropped file derives, where no path was given.
    CRunSettings derived;
    derived.SetInputFile(o.m_strInput);
    if (!haveFFT)
        o.m_strFFT = derived.m_strFFT;
    if (!haveIFFT)
        o.m_strIFFT = derived.m_strIFFT;
    if (!haveZIKO)
        o.m_strZIKO = derived.m_strZIKO;
    return BatchParse::Run;
}

std::string BatchUsage() {
    std::string s =
        "usage: quavio-batch [options] INPUT\n"
        "\n"
        "Spectral analysis of one column of a text data file, as the Quavio dialog does it:\n"
        "the spectrum table, and on request the band-cut inverse transform and the\n"
        "autocorrelation. Status texts go to standard error; Ctrl+C stops after the last\n"
        "complete row, like Stop answered Yes.\n"
        "\n"
        "options:\n"
        "  --column N          data column, 1-based (default 1)\n"
        "  --hz HZ             sampling frequency in Hz (default 0)\n"
        "  --cut-low HZ        low cut limit (default 0)\n"
        "  --cut-high HZ       high cut limit (default HZ/2, as entering a sampling frequency\n"
        "                      proposes)\n"
        "  --ifft              run the band cut and inverse-transform stage\n"
        "  --ziko              run the autocorrelation stage\n"
        "  --fft-out PATH      spectrum table (default: INPUT without extension + \"_FFT.d\";\n"
        "                      an empty PATH writes none)\n"
        "  --ifft-out PATH     inverse-transform table (default ... + \"_IFFT.d\")\n"
        "  --ziko-out PATH     autocorrelation table (default ... + \"_FZIKO.d\")\n"
        "  --fft-columns LIST, --ifft-columns LIST, --ziko-columns LIST\n"
        "                      1-based column numbers of each table to write, e.g. 1,2,8\n"
        "                      (default: all; an empty LIST writes empty rows)\n"
        "  --help              this text\n"
        "\n"
        "exit codes (the final status text of the run):\n";
    char line[256];
    for (const ExitCode& e : kExitCodes) {
        std::snprintf(line, sizeof line, "  %2d  %s\n", e.code, RunResultText(e.result));
        s += line;
    }
    std::snprintf(line, sizeof line, "  %2d  the run could not be set up\n", kBatchExitInternal);
    s += line;
    std::snprintf(line, sizeof line, "  %2d  wrong options\n", kBatchExitUsage);
    s += line;
    return s;
}

int BatchExitCode(RunResult result) {
    for (const ExitCode& e : kExitCodes)
        if (e.result == result)
            return e.code;
    return kBatchExitInternal;
}

void CBatchRun::Prepare(const CRunSettings& settings) {
    m_run = settings;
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

int RunBatchProgram(const CRunSettings& settings) {
    try {
        CBatchRun run;
        run.m_bBar = ::isatty(STDERR_FILENO) != 0;
        run.Prepare(settings);
        // The handlers stay for the rest of the program: a signal that comes after the run
        // has ended changes nothing. A second Ctrl+C (or SIGTERM, SIGHUP) ends it at once.
        struct sigaction sa = {};
        sa.sa_handler = OnStopSignal;
        sa.sa_flags = SA_RESETHAND;
        sigemptyset(&sa.sa_mask);
        g_pStop = &run.m_nStop;
        for (int sig : kStopSignals)
            sigaction(sig, &sa, nullptr);
        const RunResult result = run.Run();
        g_pStop = nullptr;
        return BatchExitCode(result);
    } catch (const std::bad_alloc&) {
        g_pStop = nullptr;
        std::fprintf(stderr, "quavio-batch: not enough memory to set up the run\n");
        return kBatchExitInternal;
    }
}
