// The discrete Fourier transform of a complex series by the direct O(N^2) sum, with the
// twiddle tables that the fast transform of the derived class shares.
#pragma once

#include "ComplexNum.h"
#include "MemBuffBase.h"

class CFourierDFT {
public:
    CMemBuffBase<CComplexNum> m_bufIn;  // the series to transform; never changed by a transform
    CMemBuffBase<CComplexNum> m_bufOut; // the result of the last transform
    CMemBuffBase<double> m_bufCos;      // element k: cos(k * -2pi/N)
    CMemBuffBase<double> m_bufSin;      // element k: sin(k * -2pi/N)

    CFourierDFT() = default;
    CFourierDFT(const CFourierDFT&) = delete;
    CFourierDFT& operator=(const CFourierDFT&) = delete;
    virtual ~CFourierDFT();

    // Sizes every buffer to count, clears the series and builds the tables; 1 or 0.
    virtual int Create(int count);
    // Unscaled forward transform of m_bufIn into m_bufOut; the result of Transform.
    virtual int Forward();
    // Inverse transform of m_bufIn into m_bufOut, scaled by 1/N; returns 1.
    virtual int Inverse();
    // Releases all four buffers; returns 1.
    virtual int Free();
    // Called before each unit of work (output bin, butterfly stage); does nothing here.
    virtual void OnProgress(int total, int current);
    // Direct sum for output bins 0 .. count-1; direction non-zero is forward. Returns 1.
    virtual int DFT(int direction, int count);
    // The transform proper: here the direct sum over all N bins.
    virtual int Transform(int direction);

protected:
    // Sizes the four buffers, the series zero-filled when bClear; false when one is missing.
    bool Allocate(int count, bool bClear);
    // Elements [begin, end) of the twiddle tables, for the size already allocated.
    void FillTables(int begin, int end);
};
