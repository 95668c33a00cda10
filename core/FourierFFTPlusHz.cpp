// The spectrum engine: transform with frequencies, mean removal, band cut, autocorrelation.
#include "FourierFFTPlusHz.h"

CFourierFFTPlusHz::~CFourierFFTPlusHz() = default;

int CFourierFFTPlusHz::Create(int count) {
    m_bufHz.Resize(count);
    m_bufPower.Resize(count);
    m_bufAutoCorr.Resize(count);
    const int r = CFourierFFT::Create(count);
    return r && m_bufHz.m_pBuff && m_bufPower.m_pBuff && m_bufAutoCorr.m_pBuff ? 1 : 0;
}

int CFourierFFTPlusHz::Free() {
    // The autocorrelation table is released too, so that Free leaves no table behind.
    m_bufHz.Free();
    m_bufPower.Free();
    m_bufAutoCorr.Free();
    return CFourierFFT::Free();
}

int CFourierFFTPlusHz::ForwardHz(double fs) {
    const int r = Forward();
    const int n = m_bufOut.m_nCount;
    for (int k = 0; k < n; ++k) {
        m_bufHz.m_pBuff[k] = (k * fs) / n;
        m_bufPower.m_pBuff[k] = m_bufOut.m_pBuff[k].Norm();
    }
    return r;
}

double CFourierFFTPlusHz::RemoveMean() {
    const int n = m_bufIn.m_nCount;
    CComplexNum* in = m_bufIn.m_pBuff;
    double sum = 0.0;
    for (int j = 0; j < n; ++j)
        sum += in[j].re;
    const double mean = sum / n;
    for (int j = 0; j < n; ++j)
        in[j].re -= mean;
    return mean;
}

void CFourierFFTPlusHz::BandCut(double low, double high) {
    const int n = m_bufOut.m_nCount;
    CComplexNum* out = m_bufOut.m_pBuff;
    for (int k = 1; k <= n / 2; ++k) {
        const double f = m_bufHz.m_pBuff[k];
        if (f < low || f > high) // strict: the band's ends are kept, and so is a NaN
            out[k] = out[n - k] = CComplexNum(0.0, 0.0);
    }
}

int CFourierFFTPlusHz::AutoCorrelation() {
    const int n = m_bufOut.m_nCount;
    CComplexNum* in = m_bufIn.m_pBuff;
    for (int j = 0; j < n; ++j)
        in[j] = CComplexNum(in[j].Abs(), 0.0);
    Inverse();
    const CComplexNum* out = m_bufOut.m_pBuff;
    for (int j = 0; j < n; ++j)
        m_bufAutoCorr.m_pBuff[j] = out[j].re / out[0].re;
    return 1;
}
