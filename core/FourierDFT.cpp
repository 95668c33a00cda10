// The direct O(N^2) discrete Fourier transform and its twiddle tables.
#include "FourierDFT.h"

#include <cmath>

CFourierDFT::~CFourierDFT() = default;

int CFourierDFT::Create(int count) {
    // The tables are written through the new pointers and take N from m_bufCos, so allocation must
    // succeed first.
    if (!Allocate(count, true))
        return 0;
    FillTables(0, count);
    return 1;
}

bool CFourierDFT::Allocate(int count, bool bClear) {
    m_bufIn.Resize(count, bClear);
    m_bufOut.Resize(count, bClear);
    m_bufCos.Resize(count, false); // filled completely by FillTables
    m_bufSin.Resize(count, false);
    return m_bufIn.m_pBuff && m_bufOut.m_pBuff && m_bufCos.m_pBuff && m_bufSin.m_pBuff;
}

// Each angle comes from k itself, not from a running sum, so separately filled ranges give the
// same tables as one call.
void CFourierDFT::FillTables(int begin, int end) {
    const double delta = -6.283185307179586 / m_bufCos.m_nCount;
    for (int k = begin; k < end; ++k) {
        const double theta = k * delta;
        m_bufCos.m_pBuff[k] = std::cos(theta);
        m_bufSin.m_pBuff[k] = std::sin(theta);
    }
}

int CFourierDFT::Forward() {
    return Transform(1);
}

int CFourierDFT::Inverse() {
    Transform(0);
    const int n = m_bufIn.m_nCount;
    // A forward and an inverse sum together multiply by N: four ones give bin 0 = 4, then 4
    // everywhere, and 4/4 restores 1.
    for (int k = 0; k < n; ++k)
        m_bufOut.m_pBuff[k] /= n;
    return 1;
}

int CFourierDFT::Free() {
    m_bufIn.Free();
    m_bufOut.Free();
    m_bufCos.Free();
    m_bufSin.Free();
    return 1;
}

void CFourierDFT::OnProgress(int, int) {}

// count must not exceed N; bins from count on keep their old contents.
int CFourierDFT::DFT(int direction, int count) {
    // The tables hold the forward (negative) angles; the inverse only flips the sine, since cosine
    // is even.
    const double s = direction ? 1.0 : -1.0;
    const int n = m_bufIn.m_nCount;
    const CComplexNum* in = m_bufIn.m_pBuff;
    const double* cs = m_bufCos.m_pBuff;
    const double* sn = m_bufSin.m_pBuff;
    for (int k = 0; k < count; ++k) {
        OnProgress(count, k);
        CComplexNum& out = m_bufOut.m_pBuff[k];
        out = CComplexNum(0.0, 0.0);
        // i runs through (k*j) mod n by adding k each step, never forming k*j itself.
        int i = 0;
        for (int j = 0; j < n; ++j) {
            const double c = cs[i];
            const double t = s * sn[i];
            out.re += c * in[j].re - t * in[j].im;
            out.im += t * in[j].re + c * in[j].im;
            // With n = 8, k = 3, i runs 0, 3, 6, then 6 >= 5 gives 1, which is 9 mod 8.
            i = (i >= n - k) ? i - (n - k) : i + k;
        }
    }
    return 1;
}

int CFourierDFT::Transform(int direction) {
    return DFT(direction, m_bufIn.m_nCount);
}
