// Welch's averaged spectrum and the spectrogram's short-time spectra on the fast transform.
#include "SpectralAverage.h"

#include "FourierFFT.h"
#include "PowerOfTwo.h"

#include <cmath>
#include <new>

// Cuts a series into overlapping windowed segments, transforms each one and turns the bin powers
// into one-sided densities. Both entry points first check the rule and the segment count, then
// build one CSegmentTransform, whose Run hands every segment's powers to a callback. WelchSpectrum
// sums those powers and scales the mean afterwards; ComputeSpectrogram scales each segment
// straight into its own row. Both take the window's sums from the transform object for their
// scaling.
int CSegmentRule::Step() const {
    // The overlap is rounded down to whole samples: 1024 at 50 percent gives 512, so the step is
    // 512.
    const int overlap = static_cast<int>(std::floor(nSegment * dOverlap / 100.0));
    // A step of 0 would divide by zero in Segments, which callers can reach with a rule that was
    // never validated.
    return nSegment - overlap > 0 ? nSegment - overlap : 1;
}

std::size_t CSegmentRule::Segments(std::size_t count) const {
    const std::size_t seg = static_cast<std::size_t>(nSegment);
    // This test also keeps count - seg below from wrapping, as both are unsigned.
    if (nSegment < 2 || count < seg)
        return 0;
    // Only whole segments count: 2100 samples with segment 1024 and step 512 give 1076 / 512 + 1 =
    // 3, and the last 52 samples go unused.
    return (count - seg) / static_cast<std::size_t>(Step()) + 1;
}

namespace {
// Written as comparisons that must hold, so a NaN overlap is refused too.
bool ValidRule(const CSegmentRule& rule) {
    int exponent = 0;
    return rule.nSegment >= 2 && IsPowerOfTwo(rule.nSegment, exponent) && rule.dOverlap >= 0.0 &&
           rule.dOverlap < 100.0;
}

// Segment after segment: mean removed, windowed, transformed; each one's |X(k)|^2, k = 0 ...
// segment/2, handed to take(s, power).
class CSegmentTransform {
public:
    CSegmentTransform(const CSegmentRule& rule)
        : m_rule(rule), m_window(MakeWindow(rule.window, rule.nSegment)),
          m_power(static_cast<std::size_t>(rule.nSegment / 2 + 1)) {
        if (!m_fft.Create(rule.nSegment))
            throw std::bad_alloc();
        for (double v : m_window) {
            m_sum += v;
            m_squares += v * v;
        }
    }
    // take receives the same m_power buffer for every segment, overwritten by the next one, so it
    // must use or copy the values before it returns.
    template <class Take> void Run(const double* x, std::size_t count, Take take) {
        const int seg = m_rule.nSegment;
        const std::size_t segments = m_rule.Segments(count), step = m_rule.Step();
        // Fetched once for all segments, so Transform must leave the input buffer where it is.
        CComplexNum* in = m_fft.m_bufIn.m_pBuff;
        for (std::size_t s = 0; s < segments; ++s) {
            const double* p = x + s * step;
            double mean = 0.0;
            for (int i = 0; i < seg; ++i)
                mean += p[i];
            // Removing the segment's own mean before windowing keeps a constant offset from
            // leaking through the window into the low bins.
            mean /= seg;
            for (int i = 0; i < seg; ++i)
                in[i] = CComplexNum((p[i] - mean) * m_window[static_cast<std::size_t>(i)], 0.0);
            m_fft.Transform(1);
            const CComplexNum* out = m_fft.m_bufOut.m_pBuff;
            for (int k = 0; k <= seg / 2; ++k)
                m_power[static_cast<std::size_t>(k)] = out[k].Norm();
            take(s, m_power);
        }
    }
    double Sum() const { return m_sum; }
    double Squares() const { return m_squares; }

private:
    // Held by reference: the rule must outlive this object.
    const CSegmentRule& m_rule;
    std::vector<double> m_window;
    std::vector<double> m_power;
    CFourierFFT m_fft;
    double m_sum = 0.0, m_squares = 0.0;
};

// The one-sided factor of bin k of a segment: 2 but for the bins 0 and segment/2.
double OneSided(int k, int seg) {
    // The input is real, so bins above segment/2 mirror those below: with segment 8, bins 1 to 3
    // also stand for 7 to 5, while 0 and 4 have no partner.
    return k == 0 || k == seg / 2 ? 1.0 : 2.0;
}

// The frequency of bin k of a segment: in Hz, or without a sampling frequency in cycles a sample.
double BinFrequency(int k, int seg, double fs) {
    return fs > 0.0 ? k * fs / seg : static_cast<double>(k) / seg;
}
} // namespace

bool WelchSpectrum(const double* x, std::size_t count, double fs, const CSegmentRule& rule,
                   CWelchSpectrum& out) {
    if (!ValidRule(rule) || rule.Segments(count) == 0)
        return false;
    try {
        const int seg = rule.nSegment, bins = seg / 2 + 1;
        CSegmentTransform transform(rule);
        std::vector<double> sum(static_cast<std::size_t>(bins), 0.0);
        transform.Run(x, count, [&](std::size_t, const std::vector<double>& power) {
            for (int k = 0; k < bins; ++k)
                sum[static_cast<std::size_t>(k)] += power[static_cast<std::size_t>(k)];
        });
        out.nSegment = seg;
        out.nSegments = rule.Segments(count);
        out.dHz = fs > 0.0 ? fs : 1.0;
        // Dividing by the sum of squared window values makes the density independent of the
        // window's scale.
        const double scale = 1.0 / (out.dHz * transform.Squares());
        const double segments = static_cast<double>(out.nSegments);
        out.freq.assign(static_cast<std::size_t>(bins), 0.0);
        out.density.assign(static_cast<std::size_t>(bins), 0.0);
        out.amplitude.assign(static_cast<std::size_t>(bins), 0.0);
        for (int k = 0; k < bins; ++k) {
            const std::size_t i = static_cast<std::size_t>(k);
            const double mean = sum[i] / segments;
            out.freq[i] = BinFrequency(k, seg, fs);
            out.density[i] = mean * scale * OneSided(k, seg);
            // A tone of amplitude A centred on an inner bin gives a magnitude of A/2 times the
            // window's sum, so doubling and dividing by that sum returns A.
            out.amplitude[i] = std::sqrt(mean) * OneSided(k, seg) / transform.Sum();
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

double CSpectrogram::Time(std::size_t s) const {
    // Segment 0 of 1024 samples is centred at 512, which is 0.512 s at 1000 Hz.
    const double centre = static_cast<double>(s) * nStep + nSegment / 2.0;
    return dHz > 0.0 ? centre / dHz : centre;
}

double CSpectrogram::Freq(int k) const {
    return BinFrequency(k, nSegment, dHz);
}

bool ComputeSpectrogram(const double* x, std::size_t count, double fs, const CSegmentRule& rule,
                        CSpectrogram& out) {
    if (!ValidRule(rule) || rule.Segments(count) == 0)
        return false;
    try {
        const int seg = rule.nSegment, bins = seg / 2 + 1;
        CSegmentTransform transform(rule);
        out.nSegment = seg;
        out.nBins = bins;
        out.nSegments = rule.Segments(count);
        out.nStep = rule.Step();
        out.dHz = fs;
        // Sized before Run, because the callback writes through raw row pointers.
        out.density.assign(out.nSegments * static_cast<std::size_t>(bins), 0.0f);
        const double scale = 1.0 / ((fs > 0.0 ? fs : 1.0) * transform.Squares());
        transform.Run(x, count, [&](std::size_t s, const std::vector<double>& power) {
            float* row = out.density.data() + s * static_cast<std::size_t>(bins);
            for (int k = 0; k < bins; ++k)
                row[k] = static_cast<float>(power[static_cast<std::size_t>(k)] * scale *
                                            OneSided(k, seg));
        });
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

int DefaultSpectrogramSegment(std::size_t n) {
    int seg = 1024;
    // Halving keeps a power of two, so the result can fall below n/8: 4000 samples allow 500 and
    // get 256.
    while (seg > 2 && static_cast<std::size_t>(seg) > n / 8)
        seg /= 2;
    return seg;
}
