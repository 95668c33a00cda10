// The spectrum stage: forward transform and the spectrum table, bins 1 to N/2.
#include "TableRows.h"

#include <cmath>

int CFFTRun::CalcFFT() {
    SetStatus(kStatusFFTCalc);
    m_fft.ForwardHz(m_run.m_dHz);
    KeepSpectrum();
    if (m_nStop == 1)
        return 1;
    SetStatus(kStatusFFTOutput);
    if (m_run.m_strFFT.empty())
        return 0;
    if (!OpenTable(m_run.m_strFFT))
        return m_bOpenStopped ? 0 : -1; // stopped: no table, and the stop ends the run

    const int n = m_fft.m_bufOut.m_nCount;
    const double dN = n;
    const CComplexNum* out = m_fft.m_bufOut.m_pBuff;
    const double* hz = m_fft.m_bufHz.m_pBuff;
    const double* power = m_fft.m_bufPower.m_pBuff;
    auto row = [&](auto& sink, int k) {
        const CComplexNum& x = out[k];
        const double p = power[k];
        const double amplitude = std::pow(p, 0.5); // columns 4 and 8: computed once
        sink.WriteCellInt(IDC_FFT_LINE, k);
        sink.WriteCellDouble(IDC_FFT_HZ, hz[k]);
        sink.WriteCellDouble(IDC_FFT_NORM, p);
        sink.WriteCellDouble(IDC_FFT_SQRT, amplitude);
        sink.WriteCellDouble(IDC_FFT_RE, x.re);
        sink.WriteCellDouble(IDC_FFT_IM, x.im);
        sink.WriteCellDouble(IDC_FFT_POWER, p / dN);
        sink.WriteCellDouble(IDC_FFT_AMPLITUDE, 2 * amplitude / dN);
        sink.WriteCellDouble(IDC_FFT_AMP_RE, 2 * x.re / dN);
        sink.WriteCellDouble(IDC_FFT_AMP_IM, 2 * x.im / dN);
        sink.WriteCellDouble(IDC_FFT_PHASE, x.Phase());
        sink.EndRow();
    };
    WriteRows(1, n / 2, 11, row, [&](int k) {
        SetProgress(static_cast<int>(200LL * k / n));
        return !StopConfirmed();
    });
    return CloseTable(m_run.m_strFFT) ? 1 : -1;
}
