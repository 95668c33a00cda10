// The autocorrelation stage: the normalised inverse transform of the amplitude spectrum that
// the band cut left, lags 0 to N/2.
#include "FFTRun.h"

int CFFTRun::CalcAutoCorrelation() {
    SetStatus(kStatusZikoCalc);
    m_fft.AutoCorrelation();
    if (m_nStop == 1)
        return 1;
    SetStatus(kStatusZikoOutput);
    if (m_run.m_strZIKO.empty())
        return 0;
    if (!OpenTable(m_run.m_strZIKO))
        return 0;

    const int n = m_fft.m_bufOut.m_nCount;
    const double* r = m_fft.m_bufAutoCorr.m_pBuff;
    for (int j = 0; j <= n / 2; ++j) {
        SetProgress(static_cast<int>(200LL * j / n));
        if (StopConfirmed())
            break; // row j is not written
        WriteCellInt(IDC_ZIKO_LINE, j);
        WriteCellDouble(IDC_ZIKO_LAG, j / m_run.m_dHz);
        WriteCellDouble(IDC_ZIKO_R, r[j]);
        EndRow();
        if (m_write.HasError())
            break;
    }
    return CloseTable(m_run.m_strZIKO) ? 1 : 0;
}
