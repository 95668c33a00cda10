// The autocorrelation stage: the normalised inverse transform of the amplitude spectrum that
// the band cut left, lags 0 to N/2.
#include "TableRows.h"

RunResult CFFTRun::CalcAutoCorrelation(CRunInput&) {
    if (!m_run.m_bZiko)
        return kGoOn;
    SetStatus(kStatusZikoCalc);
    m_fft.AutoCorrelation();
    KeepAutoCorrelation();

    const int n = m_fft.m_bufOut.m_nCount;
    const double* r = m_fft.m_bufAutoCorr.m_pBuff;
    auto row = [&](auto& sink, int j) {
        sink.WriteCellInt(Column::ZikoLine, j);
        sink.WriteCellDouble(Column::ZikoLag, j / m_run.m_dHz);
        sink.WriteCellDouble(Column::ZikoR, r[j]);
        sink.EndRow();
    };
    // The stage is asked for its table: without a path it fails.
    return WriteTable(ColumnTable::AutoCorr, kStatusZikoOutput, m_run.m_strZIKO,
                      RunResult::ZikoWriteError, RunResult::ZikoWriteError, 0, n / 2, row,
                      [&](int j) {
                          SetProgress(static_cast<int>(200LL * j / n));
                          return !StopConfirmed();
                      });
}
