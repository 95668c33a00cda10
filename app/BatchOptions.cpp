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
#include <iterator>
#include <unistd.h>

#ifndef QUAVIO_DATA_FROM_BIN
// Turns the argument vector into a CBatchCall, and that call into the settings of one run per
// input. A single option table drives the name lookup, the parsing and the usage text; its setters
// write straight into the call, in argument order. ParseBatchOptions makes the checks that involve
// several options after the last argument, so they do not depend on the order of the options.
// RunSettingsFor and TablesFolderNote are then asked by input index, and both go through
// DerivingName, so the note agrees with the paths used. Results become exit codes through a second
// table, which the usage text prints too.
#define QUAVIO_DATA_FROM_BIN "../share/quavio"
#endif

#include "Language.h"
#include "PowerOfTwo.h"
#include "Version.h"

namespace {
struct ExitCode {
    RunResult result;
    int code;
};
// BatchExitCode searches this table and BatchUsage prints it in this order, so an entry added here
// gives a result both its code and its usage line. A result without an entry ends as
// kBatchExitInternal.
constexpr ExitCode kExitCodes[] = {
    {RunResult::Normal, 0},        {RunResult::CannotOpen, 3},     {RunResult::BadFile, 4},
    {RunResult::ReadError, 5},     {RunResult::NoDataMemory, 6},   {RunResult::NoEngineMemory, 7},
    {RunResult::FFTWriteError, 8}, {RunResult::IFFTWriteError, 9}, {RunResult::ZikoWriteError, 10},
    {RunResult::StoppedIDFT, 11},  {RunResult::StoppedZiko, 12},
};

// Takes the whole text or refuses it: for "44100Hz" strtod stops at the "H", so end is not at the
// closing zero. "inf" and "nan" are accepted here, so a caller that needs a finite number has to
// test for it. value is overwritten even when the text has a bad end.
bool ParseDouble(const char* text, double& value) {
    if (!*text)
        return false;
    char* end = nullptr;
    // strtod sets errno on overflow but does not clear it on success; an ERANGE left from an
    // earlier call would make a typed "inf" look like an overflow.
    errno = 0;
    value = std::strtod(text, &end);
    // A subnormal value sets ERANGE too, and is a valid number; only an overflow is refused.
    return *end == '\0' && !(errno == ERANGE && std::isinf(value));
}

// Decimal only, and the whole text must be used. Unlike ParseDouble it leaves value untouched when
// it returns false.
bool ParseInt(const char* text, int& value) {
    if (!*text)
        return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    // Where long has 64 bits, 3000000000 is read without ERANGE and is caught by the comparison
    // with INT_MAX; a number too large even for long comes back clamped and is caught by errno.
    if (*end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    value = static_cast<int>(v);
    return true;
}

// "1,2,8": the 1-based columns to tick; an empty list ticks none.
bool ParseColumns(const char* text, bool* ticks, int count) {
    // Cleared first, so that a list replaces the earlier selection instead of adding to it. When
    // the list is refused, the ticks hold the columns read up to the bad piece.
    std::fill(ticks, ticks + count, false);
    std::string s(text);
    size_t pos = 0;
    // For "1,2,8" the pieces start at 0, 2 and 4 and tick the indices 0, 1 and 7. The last piece
    // has no comma, so comma becomes the size, 5, and pos becomes 6, which ends the loop. An empty
    // list never enters it and returns true.
    while (pos < s.size()) {
        size_t comma = s.find(',', pos);
        if (comma == std::string::npos)
            comma = s.size();
        int column = 0;
        // An empty piece, as in "1,,2", fails in ParseInt. The range test keeps the write below
        // inside the count entries of ticks. A column named twice is ticked again without an
        // error.
        if (!ParseInt(s.substr(pos, comma - pos).c_str(), column) || column < 1 || column > count)
            return false;
        ticks[column - 1] = true;
        pos = comma + 1;
        // For "1," pos is now 2, the size of the text, so the loop would end without looking at
        // the empty piece after the comma and the list would pass.
        if (comma + 1 == s.size())
            return false; // a trailing comma
    }
    return true;
}

// A picture's file name: PNG or SVG by its extension (any case).
bool IsPictureName(const std::string& v) {
    // More than four characters are asked for, so a bare ".png" with no name before it is refused;
    // "a.PNG" passes.
    std::string ext = v.size() > 4 ? v.substr(v.size() - 4) : "";
    // The parameter is an unsigned char because tolower is undefined for negative values other
    // than EOF, which the bytes of a non-ASCII name can be in a plain char.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".png" || ext == ".svg";
}
} // namespace

namespace {
// The folder of a path as given ("" for a bare name, which lies in the current folder).
std::string FolderOf(const std::string& path) {
    // The slash stays with the folder: "data/run1.txt" gives "data/" and "/run1.txt" gives "/".
    // DerivingName relies on this when it cuts off folder.size() characters to get the bare name.
    const std::size_t sep = path.rfind('/');
    return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

// The program's installed data folder (that of the sample), which belongs to the package.
bool IsInstalledDataFolder(const std::string& folder) {
    char exe[PATH_MAX];
    // readlink does not end the path with a zero, so the string below is built from the returned
    // length.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return false;
    std::string data(exe, static_cast<std::size_t>(n));
    // With the default define, an executable /usr/bin/quavio-batch gives /usr/bin/../share/quavio;
    // the ".." is folded by realpath below.
    data = data.substr(0, data.rfind('/') + 1) + QUAVIO_DATA_FROM_BIN;
    char a[PATH_MAX], b[PATH_MAX];
    // Both paths are resolved before they are compared, so a relative spelling, a symbolic link or
    // a closing slash makes no difference. When either folder cannot be resolved the answer is
    // false.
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
    // A bare name needs no test of its folder: its tables go to the current folder whatever the
    // answer would be.
    if (folder.empty())
        return input;
    // access fails for a folder that does not exist as well as for one that cannot be written, so
    // why may say either. This test comes first, which means the installed data folder gets its
    // own reason only for a user who could write there.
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
    // at() throws std::out_of_range for an index past the inputs, here and in RunSettingsFor.
    const std::string& input = m_inputs.at(i);
    std::string why;
    const std::string name = DerivingName(input, &why);
    // True when at least one of the three tables gets a derived name: the spectrum table counts
    // whenever its path was not given, the other two only when their stage was asked for as well.
    // Without such a table there is nothing to tell about.
    const bool derived = !m_bFFTGiven || (!m_bIFFTGiven && m_settings.m_bIFFT) ||
                         (!m_bZIKOGiven && m_settings.m_bZiko);
    // Standard input needs its own test, since its deriving name "stdin" differs from "-" although
    // no folder was turned down.
    if (name == input || input == "-" || !derived)
        return "";
    std::string folder = FolderOf(input);
    // The message shows "data/" as "data", while the root folder keeps its only character.
    if (folder.size() > 1)
        folder.pop_back();
    return "quavio-batch: " + folder + ": " + why + "; the tables of " + input +
           " go to the current folder\n";
}

// Works on a copy of the common settings, so the names derived for one input do not carry over to
// the next.
CRunSettings CBatchCall::RunSettingsFor(std::size_t i) const {
    CRunSettings s = m_settings;
    const std::string& input = m_inputs.at(i);
    // SetInputFile is called on a scratch object, from which only the names not given are copied.
    // Called on s, it would replace the paths set by the options, among them an empty one that
    // asks for no table.
    CRunSettings derived;
    derived.SetInputFile(DerivingName(input, nullptr));
    // The data is read from the input as it was given, even when the table names come from its
    // bare name or from "stdin".
    s.m_strInput = input;
    if (!m_bFFTGiven)
        s.m_strFFT = derived.m_strFFT;
    if (!m_bIFFTGiven)
        s.m_strIFFT = derived.m_strIFFT;
    if (!m_bZIKOGiven)
        s.m_strZIKO = derived.m_strZIKO;
    // The averaged spectrum gets a default name only with --welch: "data/run1.txt" gives
    // "data/run1_PSD.d". An empty path from --psd-out sets the flag too and stays empty.
    if (m_bWelch && !m_bPsdGiven)
        s.m_spectral.strPsd = GetPathNoExt(DerivingName(input, nullptr)) + "_PSD.d";
    return s;
}

namespace {
// What the options set: the call, and what its checks after the options need to know.
struct OptionState {
    // A reference to the caller's object, so what the setters change is in the call at once, also
    // when a later option fails.
    CBatchCall& call;
    // Keeps an explicit "--cut-high 0" apart from an option not given; by the value alone the two
    // would look the same, and the 0 would be replaced by half the sampling frequency.
    bool cutHighGiven = false;
};

// Sets what an option asks for from its value ("" for an option without one); name is the
// option as the messages name it ("-j" or "--jobs"). Run goes on with the next argument.
using OptionSetter = BatchParse (*)(OptionState& state, const std::string& name,
                                    const std::string& value, std::string& error);

// One option of the batch program: the parser and the usage text are made from the table.
struct BatchOption {
    const char* longName;  // "--column"
    char shortName;        // 'j' for -j; 0 for none
    // This pointer steers the parser too: when it is null, "--name=value" is refused and the next
    // argument is left alone.
    const char* valueName; // "N" in the usage text; nullptr for an option without a value
    // Its lines in the usage text, the first beside the option; nullptr lists the option on
    // the line of the one before it, which then describes both.
    const char* help;
    // A plain function pointer, so the lambdas in the table cannot capture anything; whatever they
    // need has to come through OptionState.
    OptionSetter set;
};

BatchParse SetWholeNumber(int& target, int least, const std::string& name, const std::string& v,
                          std::string& error) {
    // The number is stored before its range is tested, so "--jobs 0" leaves 0 in target along with
    // the error. A call whose parse returned Error is therefore not fit to be run.
    if (!ParseInt(v.c_str(), target) || target < least) {
        error = name + " needs a whole number of at least " + std::to_string(least) + ", not '" +
                v + "'";
        return BatchParse::Error;
    }
    return BatchParse::Run;
}

// --plot and --plot-overlay: a picture's file name.
BatchParse SetPicture(std::string& target, const std::string& name, const std::string& v,
                      std::string& error) {
    // Tested before the assignment, so a refused name leaves the earlier one in place.
    if (!IsPictureName(v)) {
        error = name + " needs a file name ending in .png or .svg, not '" + v + "'";
        return BatchParse::Error;
    }
    target = v;
    return BatchParse::Run;
}

// --hz, --cut-low and --cut-high: a finite number, run as the dialog runs it when negative.
BatchParse SetFrequency(double& target, OptionState& state, const std::string& name,
                        const std::string& v, std::string& error) {
    if (!ParseDouble(v.c_str(), target)) {
        error = name + " needs a number, not '" + v + "'";
        return BatchParse::Error;
    }
    // ParseDouble accepts "inf" and "nan", so they are refused here, with a message of their own.
    if (!std::isfinite(target)) {
        error = name + " needs a finite number, not '" + v + "'";
        return BatchParse::Error;
    }
    // The dialog's edits take a negative frequency too and run with it; so does this.
    if (target < 0)
        state.call.m_strWarnings += "quavio-batch: warning: " + name + " " + v +
                                    " is negative; the run goes on with it as the dialog's\n";
    return BatchParse::Run;
}

// --fft-columns, --ifft-columns and --ziko-columns: the columns of that table to write.
BatchParse SetColumnList(CRunSettings& o, const std::string& arg, const std::string& v,
                         std::string& error) {
    // arg has to be the full name from the option table, not the text typed. An abbreviation such
    // as "--fft-col" would match neither comparison and would change the columns of the
    // autocorrelation table; the parser passes longName for this reason.
    const bool fft = arg == "--fft-columns", ifft = arg == "--ifft-columns";
    bool* ticks = fft ? o.m_bFFTColumns : ifft ? o.m_bIFFTColumns : o.m_bZikoColumns;
    // The count must belong to the same table as ticks, because it bounds the entries ParseColumns
    // clears and sets.
    const int count = ColumnsOf(fft    ? ColumnTable::Spectrum
                                : ifft ? ColumnTable::Inverse
                                       : ColumnTable::AutoCorr);
    if (!ParseColumns(v.c_str(), ticks, count)) {
        error = arg + " needs column numbers from 1 to " + std::to_string(count) +
                " separated by commas, not '" + v + "'";
        return BatchParse::Error;
    }
    return BatchParse::Run;
}

// The options in the order of the usage text.
const BatchOption kOptions[] = {
    {"--column", 0, "N", "data column, 1-based (default 1); with --input auto also\n"
                         "a NAME of the file's header line",
     [](OptionState& s, const std::string& n, const std::string& v, std::string& e) {
         // A text that starts like no number names a column.
         if (!v.empty() && !std::isdigit(static_cast<unsigned char>(v[0])) &&
             v.find_first_of("+-.", 0) != 0) {
             // "force" is taken as a name here, whereas "2x" starts with a digit, goes on to
             // SetWholeNumber and is refused there. Whether a name is allowed at all is checked
             // after the last option.
             s.call.m_settings.m_strColumnName = v;
             return BatchParse::Run;
         }
         // The last --column counts: a number drops a name given before it, which would otherwise
         // still demand --input auto.
         s.call.m_settings.m_strColumnName.clear();
         return SetWholeNumber(s.call.m_settings.m_nRetu, 1, n, v, e);
     }},
    {"--input", 0, "RULES",
     "how INPUT is read: strict (default: numbers separated by white\n"
     "space, every line ended) or auto (also \"#\" comment lines, a\n"
     "header line of names, values separated by \",\", \";\" (with a\n"
     "decimal comma) or tabs, a byte order mark); a file that strict\n"
     "reads is read by auto alike",
     [](OptionState& s, const std::string& n, const std::string& v, std::string& e) {
         if (v != "strict" && v != "auto") {
             e = n + " needs strict or auto, not '" + v + "'";
             return BatchParse::Error;
         }
         s.call.m_settings.m_eInput = v == "auto" ? InputMode::Auto : InputMode::Strict;
         return BatchParse::Run;
     }},
    {"--hz", 0, "HZ", "sampling frequency in Hz (default 0)",
     [](OptionState& s, const std::string& n, const std::string& v, std::string& e) {
         return SetFrequency(s.call.m_settings.m_dHz, s, n, v, e);
     }},
    {"--cut-low", 0, "HZ", "low cut limit (default 0)",
     [](OptionState& s, const std::string& n, const std::string& v, std::string& e) {
         return SetFrequency(s.call.m_settings.m_dCutLow, s, n, v, e);
     }},
    {"--cut-high", 0, "HZ",
     "high cut limit (default HZ/2, as entering a sampling frequency\n"
     "proposes)",
     [](OptionState& s, const std::string& n, const std::string& v, std::string& e) {
         s.cutHighGiven = true;
         return SetFrequency(s.call.m_settings.m_dCutHigh, s, n, v, e);
     }},
    {"--ifft", 0, nullptr, "run the band cut and inverse-transform stage",
     [](OptionState& s, const std::string&, const std::string&, std::string&) {
         s.call.m_settings.m_bIFFT = true;
         return BatchParse::Run;
     }},
    {"--ziko", 0, nullptr, "run the autocorrelation stage",
     [](OptionState& s, const std::string&, const std::string&, std::string&) {
         s.call.m_settings.m_bZiko = true;
         return BatchParse::Run;
     }},
    {"--fft-out", 0, "PATH",
     "spectrum table (default: INPUT without extension + \"_FFT.d\";\n"
     "an empty PATH writes none, \"-\" writes it to standard output;\n"
     "a PATH is for one INPUT only)",
     [](OptionState& s, const std::string&, const std::string& v, std::string&) {
         // The flag keeps an empty PATH, which asks for no table, apart from an option that was
         // not given; RunSettingsFor derives a name only in the second case. The other table
         // options with such a flag work the same way.
         s.call.m_settings.m_strFFT = v, s.call.m_bFFTGiven = true;
         return BatchParse::Run;
     }},
    {"--ifft-out", 0, "PATH", "inverse-transform table (default ... + \"_IFFT.d\")",
     [](OptionState& s, const std::string&, const std::string& v, std::string&) {
         s.call.m_settings.m_strIFFT = v, s.call.m_bIFFTGiven = true;
         return BatchParse::Run;
     }},
    {"--ziko-out", 0, "PATH", "autocorrelation table (default ... + \"_FZIKO.d\")",
     [](OptionState& s, const std::string&, const std::string& v, std::string&) {
         s.call.m_settings.m_strZIKO = v, s.call.m_bZIKOGiven = true;
         return BatchParse::Run;
     }},
    {"--fft-columns", 0, "LIST",
     "1-based column numbers of each table to write, e.g. 1,2,8\n"
     "(default: all; an empty LIST writes empty rows)",
     [](OptionState& s, const std::string& n, const std::string& v, std::string& e) {
         return SetColumnList(s.call.m_settings, n, v, e);
     }},
    {"--ifft-columns", 0, "LIST", nullptr,
     [](OptionState& s, const std::string& n, const std::string& v, std::string& e) {
         return SetColumnList(s.call.m_settings, n, v, e);
     }},
    {"--ziko-columns", 0, "LIST", nullptr,
     [](OptionState& s, const std::string& n, const std::string& v, std::string& e) {
         return SetColumnList(s.call.m_settings, n, v, e);
     }},
    {"--window", 0, "NAME",
     "window of the spectrum: rect (default), hann, hamming, blackman,\n"
     "blackmanharris, flattop or kaiser:BETA; the amplitude columns\n"
     "corrected by its coherent gain (hann for the averaged spectra)",
     [](OptionState& s, const std::string& n, const std::string& v, std::string& e) {
         CSpectralOptions& o = s.call.m_settings.m_spectral;
         if (!ParseWindow(v, o.window)) {
             e = n + " needs rect, hann, hamming, blackman, blackmanharris, flattop or "
                     "kaiser:BETA (BETA 0 to 700), not '" + v + "'";
             return BatchParse::Error;
         }
         // Marks a window that was asked for, so that an explicit rect can be told from the
         // default one.
         o.bWindowGiven = true;
         return BatchParse::Run;
     }},
    {"--zero-pad", 0, nullptr,
     "pad the series with zeros to the next power of two instead of\n"
     "taking the largest power of two of its lines",
     [](OptionState& s, const std::string&, const std::string&, std::string&) {
         s.call.m_settings.m_spectral.bZeroPad = true;
         return BatchParse::Run;
     }},
    {"--welch", 0, "SEGMENT",
     "the averaged spectrum (Welch) of segments of SEGMENT samples,\n"
     "a power of two (default for the spectrogram: 1024 or N/8)",
     [](OptionState& s, const std::string& n, const std::string& v, std::string& e) {
         int& segment = s.call.m_settings.m_spectral.nSegment;
         int exponent = 0;
         // 1 is a power of two as well, so the lower limit needs its own test; it also keeps zero
         // and negative numbers from reaching IsPowerOfTwo. The exponent that call hands back is
         // not used here.
         if (!ParseInt(v.c_str(), segment) || segment < 2 || !IsPowerOfTwo(segment, exponent)) {
             e = n + " needs a power of two of at least 2, not '" + v + "'";
             return BatchParse::Error;
         }
         s.call.m_bWelch = true;
         return BatchParse::Run;
     }},
    {"--overlap", 0, "PERCENT", "of a segment shared with the next (default 50)",
     [](OptionState& s, const std::string& n, const std::string& v, std::string& e) {
         double& overlap = s.call.m_settings.m_spectral.dOverlap;
         // The range is written as a negated condition so that "nan", for which both comparisons
         // are false, is refused. 100 is left out because segments must advance: of 1024 samples,
         // 50 percent overlap moves the next one on by 512, and 100 percent would move it by none.
         if (!ParseDouble(v.c_str(), overlap) || !(overlap >= 0.0 && overlap < 100.0)) {
             e = n + " needs a number from 0 to below 100, not '" + v + "'";
             return BatchParse::Error;
         }
         return BatchParse::Run;
     }},
    {"--psd-out", 0, "PATH",
     "averaged spectrum table: frequency, density (units^2/Hz),\n"
     "amplitude (default with --welch: ... + \"_PSD.d\")",
     [](OptionState& s, const std::string&, const std::string& v, std::string&) {
         s.call.m_settings.m_spectral.strPsd = v, s.call.m_bPsdGiven = true;
         return BatchParse::Run;
     }},
    {"--spectrogram-out", 0, "PATH",
     "spectrogram table: time, frequency, density per row",
     [](OptionState& s, const std::string&, const std::string& v, std::string&) {
         // This path needs no flag: no default name is derived for the spectrogram table, so empty
         // simply means none.
         s.call.m_settings.m_spectral.strSpectrogram = v;
         return BatchParse::Run;
     }},
    {"--spectrogram", 0, "PATH",
     "the spectrogram page as a picture, PNG or SVG by the extension",
     [](OptionState& s, const std::string& n, const std::string& v, std::string& e) {
         return SetPicture(s.call.m_strSpectrogramPicture, n, v, e);
     }},
    {"--threads", 0, "N",
     "threads of a run (default: the cores this process may use,\n"
     "within its cgroup's CPU limit, at most 8; 1 runs it on one)",
     [](OptionState& s, const std::string& n, const std::string& v, std::string& e) {
         return SetWholeNumber(s.call.m_nThreads, 1, n, v, e);
     }},
    {"--jobs", 'j', "N", "run N of the INPUTs at once (default 1)",
     [](OptionState& s, const std::string& n, const std::string& v, std::string& e) {
         return SetWholeNumber(s.call.m_nJobs, 1, n, v, e);
     }},
    {"--plot", 0, "PATH", "the spectrum page as a picture, PNG or SVG by the extension",
     [](OptionState& s, const std::string& n, const std::string& v, std::string& e) {
         return SetPicture(s.call.m_strPlot, n, v, e);
     }},
    {"--plot-y", 0, "Q",
     "its y quantity: amplitude (default), power, norm (|X(k)|^2),\n"
     "sqrt or phase",
     [](OptionState& s, const std::string&, const std::string& v, std::string& e) {
         if (!ParseSpectrumY(v, s.call.m_ePlotY)) {
             e = "--plot-y needs amplitude, power, norm, sqrt or phase, not '" + v + "'";
             return BatchParse::Error;
         }
         return BatchParse::Run;
     }},
    {"--log-x", 0, nullptr, "logarithmic frequency axis; logarithmic or dB y axis",
     [](OptionState& s, const std::string&, const std::string&, std::string&) {
         s.call.m_bPlotLogX = true;
         return BatchParse::Run;
     }},
    {"--log-y", 0, nullptr, nullptr,
     [](OptionState& s, const std::string&, const std::string&, std::string&) {
         s.call.m_ePlotYScale = EAxisScale::Log;
         return BatchParse::Run;
     }},
    {"--db", 0, nullptr, nullptr,
     [](OptionState& s, const std::string&, const std::string&, std::string&) {
         // Shares its member with --log-y, so the later of the two on the command line decides.
         s.call.m_ePlotYScale = EAxisScale::Db;
         return BatchParse::Run;
     }},
    {"--plot-peaks", 0, "N", "the picture's N largest peaks marked with their frequency",
     [](OptionState& s, const std::string& n, const std::string& v, std::string& e) {
         // 0 is allowed here and marks no peaks, while --peaks asks for at least 1.
         return SetWholeNumber(s.call.m_nPlotPeaks, 0, n, v, e);
     }},
    {"--plot-overlay", 0, "PATH",
     "the spectra of all INPUTs over one another in one picture,\n"
     "PNG or SVG, each named after its INPUT in the legend",
     [](OptionState& s, const std::string& n, const std::string& v, std::string& e) {
         return SetPicture(s.call.m_strPlotOverlay, n, v, e);
     }},
    {"--peaks", 0, "N",
     "the N largest peaks that stand 20 dB over their surroundings\n"
     "on standard output: frequency and amplitude (interpolated),\n"
     "bin and the bin's own amplitude, tab-separated, with a header",
     [](OptionState& s, const std::string& n, const std::string& v, std::string& e) {
         return SetWholeNumber(s.call.m_nPeaks, 1, n, v, e);
     }},
    {"--header", 0, nullptr, "a first line in each table naming its columns, after a \"#\"",
     [](OptionState& s, const std::string&, const std::string&, std::string&) {
         s.call.m_bHeader = true;
         return BatchParse::Run;
     }},
    {"--quiet", 'q', nullptr, "only errors and warnings on standard error",
     [](OptionState& s, const std::string&, const std::string&, std::string&) {
         s.call.m_bQuiet = true;
         return BatchParse::Run;
     }},
    {"--version", 0, nullptr, "the program's version",
     [](OptionState&, const std::string&, const std::string&, std::string&) {
         return BatchParse::Version;
     }},
    {"--help", 'h', nullptr, "this text",
     [](OptionState&, const std::string&, const std::string&, std::string&) {
         return BatchParse::Help;
     }},
};

// The option a long name or an unambiguous start of one names, as getopt_long finds it.
const BatchOption* FindLongOption(const std::string& name, std::string& error) {
    std::vector<const BatchOption*> found;
    for (const BatchOption& option : kOptions) {
        // An exact name returns at once, whatever abbreviations were collected before it. Without
        // this "--spectrogram" and "--plot" could not be used, since each is also the start of
        // longer names.
        if (name == option.longName)
            return &option;
        // The length test keeps a bare "--", as left over from "--=x", from matching every entry;
        // it is reported as unknown instead.
        if (name.size() > 2 && std::strncmp(option.longName, name.c_str(), name.size()) == 0)
            found.push_back(&option);
    }
    if (found.size() == 1)
        return found.front();
    if (found.empty()) {
        error = "unknown option " + name;
    } else {
        // "--he", for example, fits both --header and --help, and the message lists them in table
        // order.
        error = "option " + name + " is ambiguous; possibilities:";
        for (const BatchOption* option : found)
            error += std::string(" ") + option->longName;
    }
    return nullptr;
}

const BatchOption* FindShortOption(char name) {
    // Entries without a short form hold 0 and are passed over.
    for (const BatchOption& option : kOptions)
        if (option.shortName && option.shortName == name)
            return &option;
    return nullptr;
}

// "-j N, --jobs N": how the usage text names an option.
std::string OptionLabel(const BatchOption& option) {
    const std::string value = option.valueName ? std::string(" ") + option.valueName : "";
    std::string label;
    if (option.shortName)
        label = std::string("-") + option.shortName + value + ", ";
    return label + option.longName + value;
}

// The usage text's lines of the options, the help beside the names from the 23rd column.
std::string OptionsHelp() {
    constexpr std::size_t kHelpColumn = 22;
    std::string text;
    for (std::size_t i = 0; i < std::size(kOptions); ++i) {
        std::string label = "  " + OptionLabel(kOptions[i]);
        // Read before i moves on, because the text belongs to the first option of a joined group.
        const char* help = kOptions[i].help;
        // Entries with a null help are added to this label, as in "--log-x, --log-y, --db", and i
        // moves past them so that the outer loop does not list them again. The first entry of the
        // table must have a help text: no label before it could take it in, and the loop over help
        // would read a null pointer.
        while (i + 1 < std::size(kOptions) && !kOptions[i + 1].help)
            label += ", " + OptionLabel(kOptions[++i]);
        text += label;
        // "  --column N" has 12 characters and is padded with 10 spaces. "  --spectrogram-out
        // PATH" has 24, so its help starts on the next line. A label of exactly 22 goes that way
        // too, as no space would be left before the help.
        if (label.size() < kHelpColumn)
            text += std::string(kHelpColumn - label.size(), ' ');
        else
            text += "\n" + std::string(kHelpColumn, ' ');
        // A line break inside the help is followed by the same indent, so the entries in the table
        // can break lines without caring about the column.
        for (const char* c = help; *c; ++c)
            text += *c == '\n' ? "\n" + std::string(kHelpColumn, ' ') : std::string(1, *c);
        text += "\n";
    }
    return text;
}
} // namespace

std::vector<std::string> BatchOptionNames() {
    std::vector<std::string> names;
    for (const BatchOption& option : kOptions) {
        // A short form comes just before its long one, as in "-j", "--jobs".
        if (option.shortName)
            names.push_back(std::string("-") + option.shortName);
        names.emplace_back(option.longName);
    }
    return names;
}

BatchParse ParseBatchOptions(int argc, char** argv, CBatchCall& call, std::string& error) {
    // Emptied first, so that nothing of an earlier parse stays in the caller's object, not even
    // when this one fails.
    call = CBatchCall();
    CRunSettings& o = call.m_settings;
    // Has to come before the options are read: a column list then replaces the full selection,
    // whereas ticking afterwards would undo it.
    o.TickAllColumns();
    OptionState state{call};
    bool onlyInputs = false;
    // Runs one option; its value is given (after "=" or joined to a short option) or the next
    // argument.
    auto run = [&](const BatchOption& option, const std::string& name, const std::string* given,
                   int& i) {
        std::string value;
        if (given && !option.valueName) {
            error = "option " + name + " takes no value";
            return BatchParse::Error;
        }
        // given may point to an empty text, which is a value too: "--fft-out=" asks for no table.
        // Null means that no value came with the option itself.
        if (given) {
            value = *given;
        } else if (option.valueName) {
            if (i + 1 >= argc) {
                error = "option " + name + " needs a value";
                return BatchParse::Error;
            }
            // i is the argument loop's own counter, so moving it on keeps the value from being
            // read as an argument again. The value is taken whatever it looks like: in "--cut-low
            // -5" the "-5" goes to the setter and not to the short options.
            value = argv[++i];
        }
        return option.set(state, name, value, error);
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        BatchParse parsed = BatchParse::Run;
        // After "--" everything is an input, even a name that starts with a dash. Before it, "-"
        // alone (standard input) and an empty argument count as inputs as well, so the branches
        // below see at least one character after the dash.
        if (onlyInputs || arg == "-" || arg.empty() || arg[0] != '-') {
            call.m_inputs.push_back(arg);
        } else if (arg == "--") {
            onlyInputs = true;
        } else if (arg.rfind("--", 0) == 0) {
            // Only the first "=" divides name and value, so "--fft-out=a=b" gives the path "a=b".
            // Without one, equals is npos and substr takes the whole argument as the name.
            const std::size_t equals = arg.find('=');
            const BatchOption* option = FindLongOption(arg.substr(0, equals), error);
            if (!option)
                return BatchParse::Error;
            const std::string value =
                equals == std::string::npos ? std::string() : arg.substr(equals + 1);
            parsed =
                run(*option, option->longName, equals == std::string::npos ? nullptr : &value, i);
        } else {
            // Short options, several in one argument (-qj4); the rest after one with a value
            // is its value.
            for (std::size_t k = 1; k < arg.size() && parsed == BatchParse::Run; ++k) {
                const BatchOption* option = FindShortOption(arg[k]);
                const std::string name = std::string("-") + arg[k];
                if (!option) {
                    // With an unknown first letter the whole argument is named, so "-welch" is
                    // reported as typed; further in, as in "-qx", only "-x" is.
                    error = "unknown option " + (k == 1 ? arg : name);
                    return BatchParse::Error;
                }
                const std::string rest = arg.substr(k + 1);
                // In "-qj4" the "q" takes no value, so its rest "j4" is not passed on, which run
                // would refuse, and the loop goes on to "j", whose rest "4" is the value. In "-j
                // 4" the rest is empty, and run takes the next argument.
                const bool joined = option->valueName && !rest.empty();
                parsed = run(*option, name, joined ? &rest : nullptr, i);
                // The rest of the argument was this option's value, so its characters must not be
                // read as further options.
                if (option->valueName)
                    break;
            }
        }
        // Help and Version leave here as well as Error, before the checks below, so "--help" works
        // without an INPUT. Arguments after it are not looked at, but a wrong option before it is
        // still reported.
        if (parsed != BatchParse::Run)
            return parsed;
    }
    if (call.m_inputs.empty()) {
        error = "no INPUT file given";
        return BatchParse::Error;
    }
    if (std::count(call.m_inputs.begin(), call.m_inputs.end(), "-") > 1) {
        error = "standard input (-) can be read only once";
        return BatchParse::Error;
    }
    // Checked after the loop because --input auto may follow --column on the command line.
    if (!o.m_strColumnName.empty() && o.m_eInput != InputMode::Auto) {
        error = "--column " + o.m_strColumnName +
                ": a column name needs --input auto (the strict rules read no header line)";
        return BatchParse::Error;
    }
    // Done after the loop, since --hz may come after other options or be given twice: with "--hz
    // 44100" the limit becomes 22050.
    if (!state.cutHighGiven)
        o.m_dCutHigh = o.m_dHz * 0.5; // what entering the sampling frequency proposes
    // A table path given for several inputs would be written by each run in turn.
    const std::pair<const std::string*, const char*> given[] = {
        {call.m_bFFTGiven ? &o.m_strFFT : nullptr, "--fft-out"},
        {call.m_bIFFTGiven ? &o.m_strIFFT : nullptr, "--ifft-out"},
        {call.m_bZIKOGiven ? &o.m_strZIKO : nullptr, "--ziko-out"},
        {call.m_bPsdGiven ? &o.m_spectral.strPsd : nullptr, "--psd-out"},
        {&o.m_spectral.strSpectrogram, "--spectrogram-out"}};
    int toStdout = 0;
    for (const auto& [path, option] : given) {
        // A null path stands for an option not given and an empty one for no table. Neither writes
        // a file, so both are allowed with several inputs.
        if (!path || path->empty())
            continue;
        if (call.m_inputs.size() > 1) {
            error = std::string(option) + " PATH can only be given with one INPUT (an empty "
                                          "PATH writes no table)";
            return BatchParse::Error;
        }
        // The comparison adds 1 for a table bound for standard output; the sum is judged below,
        // when the peak list has been counted too.
        toStdout += *path == "-";
    }
    if (call.m_nPeaks > 0)
        ++toStdout; // the peak list goes there too
    // "--fft-out -" together with "--peaks 5" makes 2 and is refused, as the two outputs would run
    // into each other.
    if (toStdout > 1) {
        error = "only one table (or the peak list) can be written to standard output (-)";
        return BatchParse::Error;
    }
    // This only adds a text to the warnings; the parse goes on and can still return Run. An
    // explicit rect changes nothing in the series and gets no note.
    if (o.m_spectral.bWindowGiven && !o.m_spectral.window.IsRect() && o.m_bIFFT)
        call.m_strWarnings += std::string("quavio-batch: ") +
                              Tr("note: with --window the inverse-transform table holds the "
                                 "windowed series") +
                              "\n";
    // --plot-overlay is left out of this test because it draws all the inputs into one picture.
    if ((!call.m_strPlot.empty() || call.m_nPeaks > 0 || !call.m_strSpectrogramPicture.empty()) &&
        call.m_inputs.size() > 1) {
        error = "--plot, --peaks and --spectrogram are for one INPUT only";
        return BatchParse::Error;
    }
    return BatchParse::Run;
}

std::string BatchVersion() {
    // The version block of this very program, as the about box reads it.
    std::string version = "unknown";
    DWORD handle = 0;
    // 0 when the program carries no version block; the calls below are then skipped and the text
    // says "unknown".
    const DWORD size = GetFileVersionInfoSizeA("/proc/self/exe", &handle);
    std::vector<unsigned char> block(size);
    void* value = nullptr;
    UINT length = 0;
    // Each call depends on the one before it, and && stops at the first failure. VerQueryValueA
    // makes value point into block instead of copying, so block has to live as long as info is
    // used. The length is tested before the cast, so that a shorter value is not read as the
    // structure.
    if (size && GetFileVersionInfoA("/proc/self/exe", handle, size, block.data()) &&
        VerQueryValueA(block.data(), "\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
        const auto* info = static_cast<const VS_FIXEDFILEINFO*>(value);
        char text[64];
        // Each of the two 32-bit words holds two numbers, the upper 16 bits first: 0x00020005
        // prints as "2.5". Four numbers of up to 65535 with their dots need at most 24 characters
        // with the closing zero, so text has room.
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
        "options (--opt=value works as --opt value):\n";
    s += OptionsHelp();
    s += "\n"
         "exit codes (the final status text of the run):\n";
    char line[256];
    for (const ExitCode& e : kExitCodes) {
        // snprintf cuts a line that would not fit into the 256 characters and still ends it with a
        // zero, so a long status text loses its end, and with it the line break.
        std::snprintf(line, sizeof line, "  %2d  %s\n", e.code, RunResultText(e.result));
        s += line;
    }
    // The last two codes are written out here because they belong to no entry of kExitCodes.
    std::snprintf(line, sizeof line, "  %2d  the run could not be set up\n", kBatchExitInternal);
    s += line;
    std::snprintf(line, sizeof line, "  %2d  wrong options\n", kBatchExitUsage);
    s += line;
    s += "\nReport problems to <quavio@example.org> (https://quavio.example.org/).\n";
    return s;
}

int BatchExitCode(RunResult result) {
    // The entries are compared with ToldAs(result), not with result itself, so a result that
    // ToldAs turns into a listed one gets that one's code.
    for (const ExitCode& e : kExitCodes)
        if (e.result == ToldAs(result))
            return e.code;
    return kBatchExitInternal;
}
