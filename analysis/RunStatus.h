// The status texts of a run and the outcomes that a run ends with.
#pragma once

// Texts of the steps, in the order in which a complete run shows them.
inline constexpr const char kStatusIdle[] = "プログラムは実行していません";
inline constexpr const char kStatusCountLines[] = "行を計算中";
inline constexpr const char kStatusReadData[] = "データ読み込み中";
inline constexpr const char kStatusMean[] = "平均計算中";
inline constexpr const char kStatusFFTCalc[] = "FFT計算中";
inline constexpr const char kStatusFFTOutput[] = "FFT出力中";
inline constexpr const char kStatusCut[] = "周波数カット実行中";
inline constexpr const char kStatusIFFTCalc[] = "IFFT計算中";
inline constexpr const char kStatusIFFTOutput[] = "IFFT出力中";
inline constexpr const char kStatusZikoCalc[] = "自己相関関数計算中";
inline constexpr const char kStatusZikoOutput[] = "自己相関出力中";

// How a run ended, named after when it ended. Each outcome has its final status text
// (RunResultText); the stops before the spectrum stage are told as StoppedIDFT.
enum class RunResult {
    None,           // no run has ended yet
    Normal,         // "正常終了"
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
// The final status text of an outcome; "" for None.
const char* RunResultText(RunResult result);
