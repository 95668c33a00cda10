// The batch program's command line: options in both spellings, several inputs, standard
// input and output, the usage and version texts, and the exit codes.
#include "BatchOptions.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <unistd.h>

#ifndef QUAVIO_DATA_FROM_BIN
#define QUAVIO_DATA_FROM_BIN "../share/quavio"
#endif

#include "Version.h"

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
    // A subnormal value sets ERANGE too, and is a valid number; only an overflow is refused.
    return *end == '\0' && !(errno == ERANGE && std::isinf(value));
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

// Options that take a value, and the table each --*-out option names.
const std::set<std::string> kValueOptions = {
    "--column",   "--hz",          "--cut-low",      "--cut-high",     "--fft-out", "--ifft-out",
    "--ziko-out", "--fft-columns", "--ifft-columns", "--ziko-columns", "--jobs",    "-j",
    "--plot",     "--plot-y",      "--peaks",        "--threads"};
// The picture's options that take a value.
const std::set<std::string> kPlotValueOptions = {"--plot-peaks", "--plot-overlay"};

// A picture's file name: PNG or SVG by its extension (any case).
bool IsPictureName(const std::string& v) {
    std::string ext = v.size() > 4 ? v.substr(v.size() - 4) : "";
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".png" || ext == ".svg";
}

bool TakesValue(const std::string& arg) {
    return kValueOptions.count(arg) || kPlotValueOptions.count(arg);
}
} // namespace

namespace {
// The folder of a path as given ("" for a bare name, which lies in the current folder).
std::string FolderOf(const std::string& path) {
    const std::size_t sep = path.rfind('/');
    return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

// The program's installed data folder (that of the sample), which belongs to the package.
bool IsInstalledDataFolder(const std::string& folder) {
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return false;
    std::string data(exe, static_cast<std::size_t>(n));
    data = data.substr(0, data.rfind('/') + 1) + QUAVIO_DATA_FROM_BIN;
    char a[PATH_MAX], b[PATH_MAX];
    return ::realpath(data.c_str(), a) && ::realpath(folder.c_str(), b) && std::strcmp(a, b) == 0;
}

// The name the tables of input are derived from: the input itself, or its bare name (in the
// current folder) when the input's folder cannot take new files or is the installed data
// folder (where even root's tables would stay behind when the package is removed). why says
// which, when asked.
std::string DerivingName(const std::string& input, std::string* why) {
    if (input == "-")
        return "stdin";
    const std::string folder = FolderOf(input);
    if (folder.empty())
        return input;
    if (::access(folder.c_str(), W_OK) != 0) {
        if (why)
            *why = std::strerror(errno);
    } else if (IsInstalledDataFolder(folder)) {
        if (why)
            *why = "the program's installed data folder";
    } else {
        return input;
    }
    return input.substr(folder.size());
}
} // namespace

std::string CBatchCall::TablesFolderNote(std::size_t i) const {
    const std::string& input = m_inputs.at(i);
    std::string why;
    const std::string name = DerivingName(input, &why);
    const bool derived = !m_bFFTGiven || (!m_bIFFTGiven && m_settings.m_bIFFT) ||
                         (!m_bZIKOGiven && m_settings.m_bZiko);
    if (name == input || input == "-" || !derived)
        return "";
    std::string folder = FolderOf(input);
    if (folder.size() > 1)
        folder.pop_back();
    return "quavio-batch: " + folder + ": " + why + "; the tables of " + input +
           " go to the current folder\n";
}

CRunSettings CBatchCall::RunSettingsFor(std::size_t i) const {
    CRunSettings s = m_settings;
    const std::string& input = m_inputs.at(i);
    CRunSettings derived;
    derived.SetInputFile(DerivingName(input, nullptr));
    s.m_strInput = input;
    if (!m_bFFTGiven)
        s.m_strFFT = derived.m_strFFT;
    if (!m_bIFFTGiven)
        s.m_strIFFT = derived.m_strIFFT;
    if (!m_bZIKOGiven)
        s.m_strZIKO = derived.m_strZIKO;
    return s;
}

BatchParse ParseBatchOptions(int argc, char** argv, CBatchCall& call, std::string& error) {
    call = CBatchCall();
    CRunSettings& o = call.m_settings;
    o.TickAllColumns();
    bool haveCutHigh = false, onlyInputs = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string v;
        bool hasValue = false;
        if (!onlyInputs && arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
            v = arg.substr(arg.find('=') + 1); // --opt=value
            arg = arg.substr(0, arg.find('='));
            hasValue = true;
            if (!TakesValue(arg)) {
                error = "option " + arg + " takes no value";
                return BatchParse::Error;
            }
        } else if (!onlyInputs && arg.size() > 2 && arg.rfind("-j", 0) == 0) {
            v = arg.substr(2); // -jN
            arg = "-j";
            hasValue = true;
        }
        if (!onlyInputs && TakesValue(arg) && !hasValue) {
            if (i + 1 >= argc) {
                error = "option " + arg + " needs a value";
                return BatchParse::Error;
            }
            v = argv[++i];
        }
        if (onlyInputs || arg == "-" || arg.empty() || arg[0] != '-') {
            call.m_inputs.push_back(arg);
        } else if (arg == "--") {
            onlyInputs = true;
        } else if (arg == "--help" || arg == "-h") {
            return BatchParse::Help;
        } else if (arg == "--version") {
            return BatchParse::Version;
        } else if (arg == "--plot") {
            if (!IsPictureName(v)) {
                error = "--plot needs a file name ending in .png or .svg, not '" + v + "'";
                return BatchParse::Error;
            }
            call.m_strPlot = v;
        } else if (arg == "--plot-y") {
            if (!ParseSpectrumY(v, call.m_ePlotY)) {
                error = "--plot-y needs amplitude, power, norm, sqrt or phase, not '" + v + "'";
                return BatchParse::Error;
            }
        } else if (arg == "--log-x") {
            call.m_bPlotLogX = true;
        } else if (arg == "--log-y") {
            call.m_ePlotYScale = EAxisScale::Log;
        } else if (arg == "--db") {
            call.m_ePlotYScale = EAxisScale::Db;
        } else if (arg == "--peaks") {
            if (!ParseInt(v.c_str(), call.m_nPeaks) || call.m_nPeaks < 1) {
                error = "--peaks needs a whole number of at least 1, not '" + v + "'";
                return BatchParse::Error;
            }
        } else if (arg == "--header") {
            call.m_bHeader = true;
        } else if (arg == "-q" || arg == "--quiet") {
            call.m_bQuiet = true;
        } else if (arg == "--plot-peaks") {
            if (!ParseInt(v.c_str(), call.m_nPlotPeaks) || call.m_nPlotPeaks < 0) {
                error = "--plot-peaks needs a whole number of at least 0, not '" + v + "'";
                return BatchParse::Error;
            }
        } else if (arg == "--plot-overlay") {
            if (!IsPictureName(v)) {
                error = "--plot-overlay needs a file name ending in .png or .svg, not '" + v + "'";
                return BatchParse::Error;
            }
            call.m_strPlotOverlay = v;
        } else if (arg == "--ifft") {
            o.m_bIFFT = true;
        } else if (arg == "--ziko") {
            o.m_bZiko = true;
        } else if (arg == "--column") {
            if (!ParseInt(v.c_str(), o.m_nRetu) || o.m_nRetu < 1) {
                error = "--column needs a whole number of at least 1, not '" + v + "'";
                return BatchParse::Error;
            }
        } else if (arg == "--threads") {
            if (!ParseInt(v.c_str(), call.m_nThreads) || call.m_nThreads < 1) {
                error = "--threads needs a whole number of at least 1, not '" + v + "'";
                return BatchParse::Error;
            }
        } else if (arg == "-j" || arg == "--jobs") {
            if (!ParseInt(v.c_str(), call.m_nJobs) || call.m_nJobs < 1) {
                error = arg + " needs a whole number of at least 1, not '" + v + "'";
                return BatchParse::Error;
            }
        } else if (arg == "--hz" || arg == "--cut-low" || arg == "--cut-high") {
            double& target = arg == "--hz"        ? o.m_dHz
                             : arg == "--cut-low" ? o.m_dCutLow
                                                  : o.m_dCutHigh;
            if (!ParseDouble(v.c_str(), target)) {
                error = arg + " needs a number, not '" + v + "'";
                return BatchParse::Error;
            }
            if (!std::isfinite(target)) {
                error = arg + " needs a finite number, not '" + v + "'";
                return BatchParse::Error;
            }
            // The dialog's edits take a negative frequency too and run with it; so does this.
            if (target < 0)
                call.m_strWarnings += "quavio-batch: warning: " + arg + " " + v +
                                      " is negative; the run goes on with it as the dialog's\n";
            haveCutHigh = haveCutHigh || arg == "--cut-high";
        } else if (arg == "--fft-out") {
            o.m_strFFT = v, call.m_bFFTGiven = true;
        } else if (arg == "--ifft-out") {
            o.m_strIFFT = v, call.m_bIFFTGiven = true;
        } else if (arg == "--ziko-out") {
            o.m_strZIKO = v, call.m_bZIKOGiven = true;
        } else if (arg == "--fft-columns" || arg == "--ifft-columns" || arg == "--ziko-columns") {
            const bool fft = arg == "--fft-columns", ifft = arg == "--ifft-columns";
            bool* ticks = fft ? o.m_bFFTColumns : ifft ? o.m_bIFFTColumns : o.m_bZikoColumns;
            const int count = ColumnsOf(fft    ? ColumnTable::Spectrum
                                        : ifft ? ColumnTable::Inverse
                                               : ColumnTable::AutoCorr);
            if (!ParseColumns(v.c_str(), ticks, count)) {
                error = arg + " needs column numbers from 1 to " + std::to_string(count) +
                        " separated by commas, not '" + v + "'";
                return BatchParse::Error;
            }
        } else {
            error = "unknown option " + arg;
            return BatchParse::Error;
        }
    }
    if (call.m_inputs.empty()) {
        error = "no INPUT file given";
        return BatchParse::Error;
    }
    if (std::count(call.m_inputs.begin(), call.m_inputs.end(), "-") > 1) {
        error = "standard input (-) can be read only once";
        return BatchParse::Error;
    }
    if (!haveCutHigh)
        o.m_dCutHigh = o.m_dHz * 0.5; // what entering the sampling frequency proposes
    // A table path given for several inputs would be written by each run in turn.
    const std::pair<const std::string*, const char*> given[] = {
        {call.m_bFFTGiven ? &o.m_strFFT : nullptr, "--fft-out"},
        {call.m_bIFFTGiven ? &o.m_strIFFT : nullptr, "--ifft-out"},
        {call.m_bZIKOGiven ? &o.m_strZIKO : nullptr, "--ziko-out"}};
    int toStdout = 0;
    for (const auto& [path, option] : given) {
        if (!path || path->empty())
            continue;
        if (call.m_inputs.size() > 1) {
            error = std::string(option) + " PATH can only be given with one INPUT (an empty "
                                          "PATH writes no table)";
            return BatchParse::Error;
        }
        toStdout += *path == "-";
    }
    if (call.m_nPeaks > 0)
        ++toStdout; // the peak list goes there too
    if (toStdout > 1) {
        error = "only one table (or the peak list) can be written to standard output (-)";
        return BatchParse::Error;
    }
    if ((!call.m_strPlot.empty() || call.m_nPeaks > 0) && call.m_inputs.size() > 1) {
        error = "--plot and --peaks are for one INPUT only";
        return BatchParse::Error;
    }
    return BatchParse::Run;
}

std::string BatchVersion() {
    // The version block of this very program, as the about box reads it.
    std::string version = "unknown";
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA("/proc/self/exe", &handle);
    std::vector<unsigned char> block(size);
    void* value = nullptr;
    UINT length = 0;
    if (size && GetFileVersionInfoA("/proc/self/exe", handle, size, block.data()) &&
        VerQueryValueA(block.data(), "\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
        const auto* info = static_cast<const VS_FIXEDFILEINFO*>(value);
        char text[64];
        std::snprintf(text, sizeof text, "%u.%u.%u.%u", info->dwFileVersionMS >> 16,
                      info->dwFileVersionMS & 0xFFFF, info->dwFileVersionLS >> 16,
                      info->dwFileVersionLS & 0xFFFF);
        version = text;
    }
    return "quavio-batch " + version +
           "\n"
           "Copyright (c) 2026 The Quavio developers\n"
           "License MIT <https://opensource.org/licenses/MIT>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::string BatchUsage() {
    std::string s =
        "usage: quavio-batch [options] INPUT...\n"
        "\n"
        "Spectral analysis of one column of a text data file, as the Quavio dialog does it:\n"
        "the spectrum table, and on request the band-cut inverse transform and the\n"
        "autocorrelation. Status texts go to standard error; Ctrl+C (or SIGTERM, SIGHUP)\n"
        "stops after the last complete row, like Stop answered Yes.\n"
        "\n"
        "INPUT \"-\" reads the data from standard input (tables named stdin_FFT.d ... unless\n"
        "given). Several INPUTs are run one after another with the same options (or N at\n"
        "once with -j N), each with the table names derived from it; one line per file then\n"
        "tells how its run ended, and the exit code is the highest of the runs' codes.\n"
        "\n"
        "options (--opt=value works as --opt value):\n"
        "  --column N          data column, 1-based (default 1)\n"
        "  --hz HZ             sampling frequency in Hz (default 0)\n"
        "  --cut-low HZ        low cut limit (default 0)\n"
        "  --cut-high HZ       high cut limit (default HZ/2, as entering a sampling frequency\n"
        "                      proposes)\n"
        "  --ifft              run the band cut and inverse-transform stage\n"
        "  --ziko              run the autocorrelation stage\n"
        "  --fft-out PATH      spectrum table (default: INPUT without extension + \"_FFT.d\";\n"
        "                      an empty PATH writes none, \"-\" writes it to standard output;\n"
        "                      a PATH is for one INPUT only)\n"
        "  --ifft-out PATH     inverse-transform table (default ... + \"_IFFT.d\")\n"
        "  --ziko-out PATH     autocorrelation table (default ... + \"_FZIKO.d\")\n"
        "  --fft-columns LIST, --ifft-columns LIST, --ziko-columns LIST\n"
        "                      1-based column numbers of each table to write, e.g. 1,2,8\n"
        "                      (default: all; an empty LIST writes empty rows)\n"
        "  --threads N         threads of a run (default: the cores this process may use,\n"
        "                      within its cgroup's CPU limit, at most 8; 1 runs it on one)\n"
        "  -j N, --jobs N      run N of the INPUTs at once (default 1)\n"
        "  --plot PATH         the spectrum page as a picture, PNG or SVG by the extension\n"
        "  --plot-y Q          its y quantity: amplitude (default), power, norm (|X(k)|^2),\n"
        "                      sqrt or phase\n"
        "  --log-x, --log-y, --db\n"
        "                      logarithmic frequency axis; logarithmic or dB y axis\n"
        "  --plot-peaks N      the picture's N largest peaks marked with their frequency\n"
        "  --plot-overlay PATH the spectra of all INPUTs over one another in one picture,\n"
        "                      PNG or SVG, each named after its INPUT in the legend\n"
        "  --peaks N           the N largest peaks that stand 20 dB over their surroundings\n"
        "                      on standard output: frequency and amplitude (interpolated),\n"
        "                      bin and the bin's own amplitude, tab-separated, with a header\n"
        "  --header            a first line in each table naming its columns, after a \"#\"\n"
        "  -q, --quiet         only errors and warnings on standard error\n"
        "  --version           the program's version\n"
        "  -h, --help          this text\n"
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
    s += "\nReport problems to <quavio@example.org> (https://quavio.example.org/).\n";
    return s;
}

int BatchExitCode(RunResult result) {
    for (const ExitCode& e : kExitCodes)
        if (e.result == result)
            return e.code;
    return kBatchExitInternal;
}
