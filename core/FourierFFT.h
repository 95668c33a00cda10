// The in-place radix-2 decimation-in-frequency (Sande-Tukey) fast Fourier transform of a
// series whose length is a power of two.
#pragma once

#include "FourierDFT.h"

class CFourierFFT : public CFourierDFT {
public:
    CFourierFFT() = default;
    ~CFourierFFT() override;

    // Copies m_bufIn into m_bufOut and transforms it there; 0 when N is not a power of two
    // (m_bufOut then holds the plain copy), else 1.
    int Transform(int direction) override;

    // Chooses the 256-bit butterflies (when the CPU has AVX) or the 128-bit ones; both give
    // the same bits. Returns whether the 256-bit ones are in use. They are chosen by default.
    static bool UseAvx(bool bUse);
};
