// The spectrum engine: transform with frequencies, mean removal, band cut, autocorrelation.
#include "FourierFFTPlusHz.h"

#include <cstring>

CFourierFFTPlusHz::~CFourierFFTPlusHz() = default;

int CFourierFFTPlusHz::Create(int count) {
    // On several threads the tables are cleared below, in pieces, which is their first touch.
    const bool spread = PoolFor(count) != nullptr;
    CMemBuffBase<double>* tables[] = {&m_bufHz, &m_bufPower, &m_bufAutoCorr};
    for (CMemBuffBase<double>* t : tables)
        t->Resize(count, !spread);
    const int r = CFourierFFT::Create(count);
    const bool ok = m_bufHz.m_pBuff && m_bufPower.m_pBuff && m_bufAutoCorr.m_pBuff;
    if (spread && ok)
        ForRanges(count, [&](std::int64_t b, std::int64_t e) {
            for (CMemBuffBase<double>* t : tables)
                std::memset(t->m_pBuff + b, 0, static_cast<std::size_t>(e - b) * sizeof(double));
        });
    return r && ok ? 1 : 0;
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
    ForRanges(n, [&](std::int64_t b, std::int64_t e) {
        for (int k = static_cast<int>(b); k < e; ++k) {
            m_bufHz.m_pBuff[k] = (k * fs) / n;
            m_bufPower.m_pBuff[k] = m_bufOut.m_pBuff[k].Norm();
        }
    });
    return r;
}

void CFourierFFTPlusHz::SetInputReal(const double* samples) {
    CComplexNum* in = m_bufIn.m_pBuff;
    ForRanges(m_bufIn.m_nCount, [&](std::int64_t b, std::int64_t e) {
        for (std::int64_t j = b; j < e; ++j)
            in[j].re = samples[j];
    });
}

void CFourierFFTPlusHz::CopyOutputToInput() {
    if (m_bufIn.m_pBuff && m_bufOut.m_pBuff)
        CopyOutput(m_bufIn.m_pBuff, m_bufOut.m_nCount);
}

void CFourierFFTPlusHz::CopyOutput(CComplexNum* to, std::int64_t count) {
    ForRanges(count, [&](std::int64_t b, std::int64_t e) {
        std::memcpy(static_cast<void*>(to + b), m_bufOut.m_pBuff + b,
                    static_cast<std::size_t>(e - b) * sizeof(CComplexNum));
    });
}

void CFourierFFTPlusHz::CopyOutputReal(double* to, std::int64_t count, double add) {
    const CComplexNum* out = m_bufOut.m_pBuff;
    ForRanges(count, [&](std::int64_t b, std::int64_t e) {
        for (std::int64_t i = b; i < e; ++i)
            to[i] = out[i].re + add;
    });
}

void CFourierFFTPlusHz::CopyAutoCorrelation(double* to, std::int64_t count) {
    ForRanges(count, [&](std::int64_t b, std::int64_t e) {
        std::memcpy(to + b, m_bufAutoCorr.m_pBuff + b,
                    static_cast<std::size_t>(e - b) * sizeof(double));
    });
}

double CFourierFFTPlusHz::RemoveMean() {
    const int n = m_bufIn.m_nCount;
    CComplexNum* in = m_bufIn.m_pBuff;
    // The sum stays in index order on the caller: any other order could change its bits.
    double sum = 0.0;
    for (int j = 0; j < n; ++j)
        sum += in[j].re;
    const double mean = sum / n;
    ForRanges(n, [&](std::int64_t b, std::int64_t e) {
        for (std::int64_t j = b; j < e; ++j)
            in[j].re -= mean;
    });
    return mean;
}

void CFourierFFTPlusHz::BandCut(double low, double high) {
    const int n = m_bufOut.m_nCount;
    CComplexNum* out = m_bufOut.m_pBuff;
    // Bins k in 1 .. n/2 and their mirrors n - k: no two pieces write the same bin.
    ForRanges(n / 2, [&](std::int64_t b, std::int64_t e) {
        for (int k = static_cast<int>(b) + 1; k <= e; ++k) {
            const double f = m_bufHz.m_pBuff[k];
            if (f < low || f > high) // strict: the band's ends are kept, and so is a NaN
                out[k] = out[n - k] = CComplexNum(0.0, 0.0);
        }
    });
}

int CFourierFFTPlusHz::AutoCorrelation() {
    const int n = m_bufOut.m_nCount;
    CComplexNum* in = m_bufIn.m_pBuff;
    ForRanges(n, [&](std::int64_t b, std::int64_t e) {
        for (std::int64_t j = b; j < e; ++j)
            in[j] = CComplexNum(in[j].Abs(), 0.0);
    });
    // In the input's place: the output still holds the inverse transform, whose table may be
    // being written meanwhile.
    InverseInPlace();
    ForRanges(n, [&](std::int64_t b, std::int64_t e) {
        for (std::int64_t j = b; j < e; ++j)
            m_bufAutoCorr.m_pBuff[j] = in[j].re / in[0].re;
    });
    return 1;
}
