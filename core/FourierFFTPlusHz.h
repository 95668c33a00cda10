// The spectrum engine: a fast transform that knows the sampling frequency, with the bin
// frequency and power tables, mean removal, band cut and autocorrelation of a run.
#pragma once

#include "FourierFFT.h"

class CFourierFFTPlusHz : public CFourierFFT {
public:
    CMemBuffBase<double> m_bufHz;       // element k: frequency of bin k in Hz, k*fs/N
    CMemBuffBase<double> m_bufPower;    // element k: squared magnitude of output bin k
    CMemBuffBase<double> m_bufAutoCorr; // element j: autocorrelation at lag j over lag 0

    CFourierFFTPlusHz() = default;
    ~CFourierFFTPlusHz() override;

    // Sizes and clears the three tables, then the series and twiddle tables; 1 or 0.
    int Create(int count) override;
    // Releases the three tables, then the series and twiddle tables; returns 1.
    int Free() override;
    // Forward transform, then the frequency and power tables for fs Hz; the result of Forward.
    virtual int ForwardHz(double fs);

    // Sets the input's real parts to samples[0 .. N-1] (the imaginary parts stay as they are).
    void SetInputReal(const double* samples);
    // Copies the output series into the input series.
    void CopyOutputToInput();
    // Copies output bins 0 .. count-1 to `to`.
    void CopyOutput(CComplexNum* to, std::int64_t count);
    // to[i] = the real part of output element i, plus add, for i = 0 .. count-1.
    void CopyOutputReal(double* to, std::int64_t count, double add);
    // Copies autocorrelation lags 0 .. count-1 to `to`.
    void CopyAutoCorrelation(double* to, std::int64_t count);
    // Subtracts the mean of the input's real parts from them and returns it.
    double RemoveMean();
    // Clears output bins (with their mirror bins) whose frequency is outside [low, high].
    void BandCut(double low, double high);
    // Normalised autocorrelation from the spectrum in the input series, transformed in its
    // place (the output series is left as it is); returns 1.
    int AutoCorrelation();
};
