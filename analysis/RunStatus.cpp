// The final status text of each outcome of a run.
#include "RunStatus.h"

#include "Language.h"

// Turns a run's outcome into the text shown to the user. ToldAs first folds the three stops before
// the spectrum stage into StoppedIDFT, EnglishText picks the message for what is left, and
// RunResultText passes that through Tr.
RunResult ToldAs(RunResult result) {
    switch (result) {
    case RunResult::StoppedOpen:
    case RunResult::StoppedCount:
    case RunResult::StoppedRead:
        return RunResult::StoppedIDFT;
    default:
        return result;
    }
}

namespace {
// The English text of an outcome, the msgid of its translation.
const char* EnglishText(RunResult result) {
    // Switching on the folded value gives StoppedRead, for one, the text "Stopped by the user"
    // without a case of its own.
    switch (ToldAs(result)) {
    case RunResult::None:
        return "";
    case RunResult::Normal:
        return "Finished";
    case RunResult::CannotOpen:
        return "The input data file cannot be opened";
    case RunResult::BadFile:
        return "Stopped: invalid data in the input file";
    case RunResult::ReadError:
        return "Stopped: error while reading the data";
    case RunResult::NoDataMemory:
        return "Stopped: not enough memory for the data";
    case RunResult::NoEngineMemory:
        return "Stopped: not enough memory for the FFT";
    case RunResult::FFTWriteError:
        return "Stopped: FFT table not written";
    case RunResult::IFFTWriteError:
        return "Stopped: IFFT table not written";
    case RunResult::ZikoWriteError:
        return "Stopped: autocorrelation table not written";
    case RunResult::StoppedIDFT:
        return "Stopped by the user";
    case RunResult::StoppedZiko:
        return "Autocorrelation stopped by the user";
    case RunResult::StoppedOpen: // told as StoppedIDFT
    case RunResult::StoppedCount:
    case RunResult::StoppedRead:
        // ToldAs never returns these three; naming them instead of using a default lets a compiler
        // warn when a new outcome has no text.
        break;
    }
    return "";
}
} // namespace

const char* RunResultText(RunResult result) {
    return Tr(EnglishText(result));
}
