// The status texts of a run and the outcomes that a run ends with.
#pragma once

// Texts of the steps, in the order in which a complete run shows them: the English texts, which
// the run shows through Tr (core/Language.h), so Japanese under a Japanese locale (po/ja.po).
inline constexpr const char kStatusIdle[] = "Not running";
inline constexpr const char kStatusCountLines[] = "Counting the lines";
inline constexpr const char kStatusReadData[] = "Reading the data";
inline constexpr const char kStatusMean[] = "Computing the mean";
inline constexpr const char kStatusFFTCalc[] = "Computing the FFT";
inline constexpr const char kStatusFFTOutput[] = "Writing the FFT table";
inline constexpr const char kStatusCut[] = "Cutting the frequency band";
inline constexpr const char kStatusIFFTCalc[] = "Computing the IFFT";
inline constexpr const char kStatusIFFTOutput[] = "Writing the IFFT table";
inline constexpr const char kStatusZikoCalc[] = "Computing the autocorrelation";
inline constexpr const char kStatusZikoOutput[] = "Writing the autocorrelation table";

// How a run ended. Each outcome has its final status text (RunResultText).
enum class RunResult {
    None,           // no run has ended yet
    Normal,         // finished normally
    CannotOpen,     // the input file cannot be opened
    BadFile,        // no line, no column, or a token that is not a number
    ReadError,      // reading the column failed
    NoDataMemory,   // the sample buffer cannot be allocated
    NoEngineMemory, // the spectrum engine cannot be sized for N
    FFTWriteError,  // the spectrum table was asked for but not written completely
    IFFTWriteError, // the inverse-transform table is missing or incomplete
    ZikoWriteError, // the autocorrelation table is missing or incomplete
    StoppedIDFT,    // a stop noticed after the spectrum and inverse stages
    StoppedZiko,    // a stop noticed after the autocorrelation stage
};

// The final status text of an outcome in the process's language (Tr); "" for None.
const char* RunResultText(RunResult result);
