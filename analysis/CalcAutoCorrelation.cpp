// The autocorrelation stage: the normalised inverse transform of the amplitude spectrum that
// the band cut left, lags 0 to N/2.
#include "TableRows.h"

int CFFTRun::CalcAutoCorrelation() {
    SetStatus(kStatusZikoCalc);
    m_fft.AutoCorrelation();
    KeepAutoCorrelation();
    if (m_nStop == 1)
        return 1;
    SetStatus(kStatusZikoOutput);
    if (m_run.m_strZIKO.empty())
        return 0;
    if (!OpenTable(m_run.m_strZIKO))
        return m_bOpenStopped ? 1 : 0; // stopped: as a stop before the table

    const int n = m_fft.m_bufOut.m_nCount;
    const double* r = m_fft.m_bufAutoCorr.m_pBuff;
    auto row = [&](auto& sink, int j) {
        sink.WriteCellInt(Column::ZikoLine, j);
        sink.WriteCellDouble(Column::ZikoLag, j / m_run.m_dHz);
        sink.WriteCellDouble(Column::ZikoR, r[j]);
        sink.EndRow();
    };
    WriteRows(0, n / 2, kZikoColumns, row, [&](int j) {
        SetProgress(static_cast<int>(200LL * j / n));
        return !StopConfirmed();
    });
    return CloseTable(m_run.m_strZIKO) ? 1 : 0;
}
