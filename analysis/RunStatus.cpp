// The final status text of each outcome of a run.
#include "RunStatus.h"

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

const char* RunResultText(RunResult result) {
    switch (ToldAs(result)) {
    case RunResult::None:
        return "";
    case RunResult::Normal:
        return "正常終了";
    case RunResult::CannotOpen:
        return "ファイルが開きません";
    case RunResult::BadFile:
        return "ファイル異常により計算を停止します";
    case RunResult::ReadError:
        return "データ読み込み中にエラーが発生したので計算を止めます";
    case RunResult::NoDataMemory:
        return "データ用のメモリが確保できないので計算を止めます";
    case RunResult::NoEngineMemory:
        return "FFT計算用のメモリが確保できないので計算を止めます";
    case RunResult::FFTWriteError:
        return "FFTデータ書き込み中にエラーが発生したので計算を止めます";
    case RunResult::IFFTWriteError:
        return "IFFTデータ書き込み中にエラーが発生したので計算を止めます";
    case RunResult::ZikoWriteError:
        return "自己相関関数データ書き込み中にエラーが発生したので計算を止めます";
    case RunResult::StoppedIDFT:
        return "ユーザによりIDFT計算は停止されました";
    case RunResult::StoppedZiko:
        return "ユーザにより自己相関関数計算は停止されました";
    case RunResult::StoppedOpen: // told as StoppedIDFT
    case RunResult::StoppedCount:
    case RunResult::StoppedRead:
        break;
    }
    return "";
}
