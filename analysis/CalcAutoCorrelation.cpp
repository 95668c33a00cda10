// The autocorrelation stage: the normalised inverse transform of the amplitude spectrum that
// the band cut left, lags 0 to N/2.
#include "FFTDlg.h"

int CFFTDlg::CalcAutoCorrelation() {
    SetStatus(kStatusZikoCalc);
    m_fft.AutoCorrelation();
    if (m_nStop == 1)
        return 1;
    SetStatus(kStatusZikoOutput);
    if (m_run.m_strZIKO.IsEmpty())
        return 0;
    if (!m_write.OpenWrite(m_run.m_strZIKO))
        return 0;

    const int n = m_fft.m_bufOut.m_nCount;
    const double* r = m_fft.m_bufAutoCorr.m_pBuff;
    for (int j = 0; j <= n / 2; ++j) {
        SetProgress(static_cast<int>(200LL * j / n));
        if (StopConfirmed())
            break; // row j is not written
        WriteCellInt(1030, j);
        WriteCellDouble(1031, j / m_run.m_dHz);
        WriteCellDouble(1032, r[j]);
        EndRow();
        if (m_write.HasError())
            break;
    }
    return m_write.CloseChecked() ? 1 : 0;
}
