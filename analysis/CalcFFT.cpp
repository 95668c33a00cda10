// The spectrum stage: forward transform and the spectrum table, bins 1 to N/2.
#include "TableRows.h"

#include <cmath>

RunResult CFFTRun::CalcFFT(CRunInput& in) {
    SetStatus(kStatusFFTCalc);
    m_fft.ForwardHz(m_run.m_dHz);
    KeepSpectrum();

    const int n = m_fft.m_bufOut.m_nCount;
    const double dN = n;
    // N, or with a window or zero padding the sum of the window over the samples: a tone of
    // amplitude A reads A in the amplitude columns.
    const double dA = AmplitudeDivisor() > 0.0 ? AmplitudeDivisor() : dN;
    // With the later stages going ahead (which change the engine's output), from a copy.
    const CComplexNum* copy = StartAhead(in.samples, in.dMean);
    const CComplexNum* out = copy ? copy : m_fft.m_bufOut.m_pBuff;
    const double* hz = m_fft.m_bufHz.m_pBuff;
    const double* power = m_fft.m_bufPower.m_pBuff;
    auto row = [&](auto& sink, int k) {
        const CComplexNum& x = out[k];
        const double p = power[k];
        const double amplitude = std::pow(p, 0.5); // columns 4 and 8: computed once
        sink.WriteCellInt(Column::FftLine, k);
        sink.WriteCellDouble(Column::FftHz, hz[k]);
        sink.WriteCellDouble(Column::FftNorm, p);
        sink.WriteCellDouble(Column::FftSqrt, amplitude);
        sink.WriteCellDouble(Column::FftRe, x.re);
        sink.WriteCellDouble(Column::FftIm, x.im);
        sink.WriteCellDouble(Column::FftPower, p / dN);
        sink.WriteCellDouble(Column::FftAmplitude, 2 * amplitude / dA);
        sink.WriteCellDouble(Column::FftAmpRe, 2 * x.re / dA);
        sink.WriteCellDouble(Column::FftAmpIm, 2 * x.im / dA);
        sink.WriteCellDouble(Column::FftPhase, x.Phase());
        sink.EndRow();
    };
    // No path writes no table, and the run goes on.
    const RunResult result = WriteTable(ColumnTable::Spectrum, kStatusFFTOutput, m_run.m_strFFT,
                                        kGoOn, RunResult::FFTWriteError, 1, n / 2, row, [&](int k) {
                                            SetProgress(static_cast<int>(200LL * k / n));
                                            return !StopConfirmed();
                                        });
    SpectrumTablesDone();
    in.samples.Free(); // and the copy that it may have held
    return result;
}
