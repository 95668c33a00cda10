// The spectrum stage: forward transform and the spectrum table, bins 1 to N/2.
#include "FFTRun.h"

#include <cmath>

int CFFTRun::CalcFFT() {
    SetStatus(kStatusFFTCalc);
    m_fft.ForwardHz(m_run.m_dHz);
    if (m_nStop == 1)
        return 1;
    SetStatus(kStatusFFTOutput);
    if (m_run.m_strFFT.empty())
        return 0;
    if (!OpenTable(m_run.m_strFFT))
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
        WriteCellInt(IDC_FFT_LINE, k);
        WriteCellDouble(IDC_FFT_HZ, hz[k]);
        WriteCellDouble(IDC_FFT_NORM, p);
        WriteCellDouble(IDC_FFT_SQRT, amplitude);
        WriteCellDouble(IDC_FFT_RE, x.re);
        WriteCellDouble(IDC_FFT_IM, x.im);
        WriteCellDouble(IDC_FFT_POWER, p / dN);
        WriteCellDouble(IDC_FFT_AMPLITUDE, 2 * amplitude / dN);
        WriteCellDouble(IDC_FFT_AMP_RE, 2 * x.re / dN);
        WriteCellDouble(IDC_FFT_AMP_IM, 2 * x.im / dN);
        WriteCellDouble(IDC_FFT_PHASE, x.Phase());
        EndRow();
        if (m_write.HasError())
            break; // the disk is full or failing: the table cannot be complete
    }
    return CloseTable(m_run.m_strFFT) ? 1 : -1;
}
