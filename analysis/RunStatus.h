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

// How a run ended, named after when it ended. Each outcome has its final status text
// (RunResultText); the stops before the spectrum stage are told as StoppedIDFT.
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
    StoppedOpen,    // a stop while the input waited to be opened (a FIFO without a writer)
    StoppedCount,   // a stop while the input's lines and columns were counted
    StoppedRead,    // a stop while the data column was read
};

// The outcome a user is told of result as (its status text, the batch's exit code): itself,
// or StoppedIDFT for the stops before the spectrum stage.
RunResult ToldAs(RunResult result);
// The final status text of an outcome in the process's language (Tr); "" for None.
const char* RunResultText(RunResult result);
