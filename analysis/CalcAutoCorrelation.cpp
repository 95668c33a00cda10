// The autocorrelation stage: the normalised inverse transform of the amplitude spectrum that
// the band cut left, lags 0 to N/2.
#include "TableRows.h"

// The autocorrelation table's row j: the lag's line, its time and the value.
auto CFFTRun::AutoCorrRow() {
    const double* r = m_fft.m_bufAutoCorr.m_pBuff;
    return [r, dHz = m_run.m_dHz](auto& sink, int j) {
        sink.WriteCellInt(Column::ZikoLine, j);
        sink.WriteCellDouble(Column::ZikoLag, j / dHz);
        sink.WriteCellDouble(Column::ZikoR, r[j]);
        sink.EndRow();
    };
}

void CFFTRun::AutoCorrelationAhead() {
    m_fft.AutoCorrelation();
    TransformsDone();
    MarkAhead(AheadPart::AutoCorr);
    MarkAhead(AheadPart::AutoCorrTable,
              WriteAheadTable(1, ColumnTable::AutoCorr, m_run.m_strZIKO, 0,
                              m_fft.m_bufOut.m_nCount / 2, AutoCorrRow()));
}

RunResult CFFTRun::CalcAutoCorrelation(CRunInput&) {
    if (!m_run.m_bZiko)
        return kGoOn;
    SetStatus(kStatusZikoCalc);
    if (!DoneAhead(AheadPart::AutoCorr)) {
        m_fft.AutoCorrelation();
        TransformsDone();
    }
    KeepAutoCorrelation();

    const int n = m_fft.m_bufOut.m_nCount;
    auto before = [&](int j) {
        SetProgress(static_cast<int>(200LL * j / n));
        return !StopConfirmed();
    };
    // The stage is asked for its table: without a path it fails.
    if (DoneAhead(AheadPart::AutoCorrTable))
        return PlaceAheadTable(1, ColumnTable::AutoCorr, kStatusZikoOutput, m_run.m_strZIKO,
                               RunResult::ZikoWriteError, 0, n / 2, before);
    return WriteTable(ColumnTable::AutoCorr, kStatusZikoOutput, m_run.m_strZIKO,
                      RunResult::ZikoWriteError, RunResult::ZikoWriteError, 0, n / 2, AutoCorrRow(),
                      before);
}
