// The spectrum of a kept series through a window, as the run computes its own.
#include "WindowedSpectrum.h"

#include "FourierFFT.h"

#include <new>

// Recomputes a half spectrum from samples already held: it copies the series' description, takes
// the samples' mean away, multiplies by the window and transforms. Fewer than 2 points, a series
// shorter than its sample count, a transform that cannot be created or a lack of memory gives
// null.
std::shared_ptr<const CViewData> SpectrumThroughWindow(const CViewData& data,
                                                       const CWindowChoice& window) {
    const int n = data.nN, l = data.Samples();
    if (n < 2 || data.series.size() < static_cast<std::size_t>(l))
        return nullptr;
    try {
        auto out = std::make_shared<CViewData>();
        out->strInput = data.strInput;
        out->nColumn = data.nColumn;
        out->dHz = data.dHz;
        out->nN = n;
        out->nSamples = data.nSamples;
        out->window = window;
        CFourierFFT fft;
        if (!fft.Create(n))
            return nullptr;
        double mean = 0.0;
        for (int i = 0; i < l; ++i)
            mean += data.series[static_cast<std::size_t>(i)];
        mean /= l;
        const std::vector<double> w = MakeWindow(window, l);
        double sum = 0.0;
        CComplexNum* in = fft.m_bufIn.m_pBuff;
        for (int i = 0; i < l; ++i) {
            const double v = w[static_cast<std::size_t>(i)];
            in[i] = CComplexNum((data.series[static_cast<std::size_t>(i)] - mean) * v, 0.0);
            sum += v;
        }
        fft.Transform(1);
        // The divisor is the window's sum over the l samples, not over the n padded points: 4
        // samples give 4 through rect and 2 through Hann (0, 0.5, 1, 0.5).
        out->dAmplitudeDivisor = sum;
        out->spectrum.assign(fft.m_bufOut.m_pBuff, fft.m_bufOut.m_pBuff + n / 2 + 1);
        return out;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
