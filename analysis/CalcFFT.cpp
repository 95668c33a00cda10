// The spectrum stage: forward transform and the spectrum table, bins 1 to N/2.
#include "FFTDlg.h"

#include <cmath>

int CFFTDlg::CalcFFT() {
    SetStatus(kStatusFFTCalc);
    m_fft.ForwardHz(m_run.m_dHz);
    if (m_nStop == 1)
        return 1;
    SetStatus(kStatusFFTOutput);
    if (m_run.m_strFFT.IsEmpty())
        return 0;
    if (!m_write.OpenWrite(m_run.m_strFFT))
        return -1;

    const int n = m_fft.m_bufOut.m_nCount;
    const double dN = n;
    const CComplexNum* out = m_fft.m_bufOut.m_pBuff;
    const double* hz = m_fft.m_bufHz.m_pBuff;
    const double* power = m_fft.m_bufPower.m_pBuff;
    for (int k = 1; k <= n / 2; ++k) {
        SetProgress(static_cast<int>(200LL * k / n));
        if (StopConfirmed())
            break; // row k is not written
        const CComplexNum& x = out[k];
        const double p = power[k];
        const double amplitude = std::pow(p, 0.5); // columns 4 and 8: computed once
        WriteCellInt(1002, k);
        WriteCellDouble(1003, hz[k]);
        WriteCellDouble(1004, p);
        WriteCellDouble(1005, amplitude);
        WriteCellDouble(1006, x.re);
        WriteCellDouble(1007, x.im);
        WriteCellDouble(1008, p / dN);
        WriteCellDouble(1009, 2 * amplitude / dN);
        WriteCellDouble(1010, 2 * x.re / dN);
        WriteCellDouble(1011, 2 * x.im / dN);
        WriteCellDouble(1025, x.Phase());
        EndRow();
        if (m_write.HasError())
            break; // the disk is full or failing: the table cannot be complete
    }
    return m_write.CloseChecked() ? 1 : -1;
}
