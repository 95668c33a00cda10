// The peaks that stand out of a spectrum, refined between the bins from their complex neighbours.
#include "PeakFinder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>

#include "ViewData.h"

namespace {
using Complex = std::complex<double>;

Complex ToStd(const CComplexNum& x) {
    return {x.re, x.im};
}
} // namespace

double RefineBinOffset(const std::vector<CComplexNum>& spectrum, int k, int n) {
    const int last = static_cast<int>(spectrum.size()) - 1;
    if (k < 0 || k > last || n < 2)
        return 0.0;
    const double left = k > 0 ? spectrum[k - 1].Norm() : -1.0;
    const double right = k < last ? spectrum[k + 1].Norm() : -1.0;
    if (left < 0.0 && right < 0.0)
        return 0.0;
    const int s = right >= left ? 1 : -1;
    // For X(m) = sum_t exp(2 pi i (k + d - m) t / n): 1/X(k + s) is proportional to
    // 1 - z c with z = exp(2 pi i d / n) and c = exp(-2 pi i s / n); the ratio
    // X(k) / X(k + s) gives z, and its angle gives d.
    const Complex next = ToStd(spectrum[k + s]);
    if (next == Complex(0.0, 0.0))
        return 0.0;
    const Complex rho = ToStd(spectrum[k]) / next;
    const Complex c = std::polar(1.0, -2.0 * std::numbers::pi * s / n);
    const Complex den = c - rho;
    if (den == Complex(0.0, 0.0))
        return 0.0;
    const double d = std::arg((1.0 - rho) / den) * n / (2.0 * std::numbers::pi);
    if (!std::isfinite(d))
        return 0.0;
    // A lone tone lies within half a bin of the largest bin near it; a larger offset means the
    // spectrum is no lone tone there (a ramp, noise), whose gain correction would explode.
    return std::clamp(d, -0.5, 0.5);
}

double RectangularWindowGain(double d, int n) {
    if (d == 0.0 || n < 1)
        return 1.0;
    const double den = n * std::sin(std::numbers::pi * d / n);
    if (den == 0.0)
        return 1.0;
    return std::fabs(std::sin(std::numbers::pi * d) / den);
}

namespace {
// ProminentMaxima over power(k), k = 0 ... count-1, read where needed rather than copied.
template <class Power>
std::vector<int> MaximaOf(const Power& power, size_t count, double prominenceDb,
                          double roundOffDb) {
    std::vector<int> out;
    if (count < 2)
        return out;
    const double factor = std::pow(10.0, prominenceDb / 10.0);
    // The local floor: the median of the medians of five blocks of 16 bins around a bin's
    // block, so that a tone's main lobe (a few bins) does not raise its own floor. A block's
    // median is that of five of its bins, three apart: at 20 dB the floor need not be exact,
    // and the list stays quick on millions of bins.
    constexpr size_t kBlock = 16;
    const size_t blocks = (count + kBlock - 1) / kBlock;
    auto median = [](std::array<double, 5> v, size_t n) {
        if (n == 5) {
            // Branch-free: the median of e and the middle two of the other four.
            const double lo = std::max(std::min(v[0], v[1]), std::min(v[2], v[3]));
            const double hi = std::min(std::max(v[0], v[1]), std::max(v[2], v[3]));
            return std::max(std::min(lo, hi), std::min(std::max(lo, hi), v[4]));
        }
        // Fewer at a short last block: sorted in place (std::sort here trips GCC 12's bounds
        // warning under the sanitizers).
        for (size_t i = 1; i < n; ++i)
            for (size_t j = i; j > 0 && v[j] < v[j - 1]; --j)
                std::swap(v[j], v[j - 1]);
        return v[n / 2];
    };
    std::vector<double> medians(blocks);
    for (size_t b = 0; b < blocks; ++b) {
        const size_t a = b * kBlock, e = std::min(count, a + kBlock);
        std::array<double, 5> v{};
        size_t n = 0;
        const size_t stride = std::max<size_t>(1, (e - a) / 5);
        for (size_t k = a + stride / 2; k < e && n < 5; k += stride)
            v[n++] = power(k);
        medians[b] = median(v, n);
    }
    std::vector<double> floors(blocks);
    for (size_t b = 0; b < blocks; ++b) {
        const size_t a = b >= 2 ? b - 2 : 0, e = std::min(blocks, b + 3);
        std::array<double, 5> v{};
        std::copy(medians.begin() + static_cast<std::ptrdiff_t>(a),
                  medians.begin() + static_cast<std::ptrdiff_t>(e), v.begin());
        floors[b] = median(v, e - a) * factor;
    }
    // One pass finds the candidates and the largest value; the round-off test follows.
    double top = 0.0;
    double prev = power(0), p = power(1);
    for (size_t k = 1; k < count; ++k) {
        const double next = k + 1 < count ? power(k + 1) : -1.0;
        top = std::max(top, p);
        // Rising into k strictly and not rising after it: a plateau counts once.
        if (p > floors[k / kBlock] && p > prev && !(next > p))
            out.push_back(static_cast<int>(k));
        prev = p;
        p = next;
    }
    if (!(top > 0.0) || !std::isfinite(top))
        return {};
    const double roundOff = top * std::pow(10.0, -roundOffDb / 10.0);
    std::erase_if(out, [&](int k) { return !(power(static_cast<size_t>(k)) > roundOff); });
    return out;
}
} // namespace

std::vector<int> ProminentMaxima(const double* power, size_t count, double prominenceDb,
                                 double roundOffDb) {
    return MaximaOf([power](size_t k) { return power[k]; }, count, prominenceDb, roundOffDb);
}

std::vector<CPeak> FindPeaks(const std::vector<CComplexNum>& spectrum, int n, double fs,
                             const CPeakRule& rule) {
    std::vector<CPeak> peaks;
    if (rule.nCount <= 0 || spectrum.size() < 2)
        return peaks;
    const CComplexNum* x = spectrum.data();
    const int l = rule.nSamples > 0 && rule.nSamples < n ? rule.nSamples : n;
    const bool rect = rule.window.IsRect() && l == n;
    // The divisor of the amplitude: N, or the window's sum over the samples.
    double sum = n;
    if (!rect) {
        sum = 0.0;
        for (double v : MakeWindow(rule.window, l))
            sum += v;
    }
    const size_t last = spectrum.size() - 1;
    auto magnitude = [&](size_t i) { return std::sqrt(spectrum[i].Norm()); };
    for (int k : MaximaOf([x](size_t i) { return x[i].Norm(); }, spectrum.size(),
                          rule.dProminenceDb, rule.dRoundOffDb)) {
        const size_t i = static_cast<size_t>(k);
        const double d =
            rect ? RefineBinOffset(spectrum, k, n)
                 : WindowedBinOffset(rule.window, i > 0 ? magnitude(i - 1) : -1.0, magnitude(i),
                                     i < last ? magnitude(i + 1) : -1.0, n, l);
        CPeak peak;
        peak.nBin = k;
        peak.dBin = k + d;
        peak.dFreq = fs != 0.0 ? peak.dBin * fs / n : peak.dBin;
        peak.dBinValue = 2.0 * magnitude(i) / sum;
        peak.dAmplitude =
            peak.dBinValue / (rect ? RectangularWindowGain(d, n)
                                   : WindowKernelGain(rule.window, d * l / n, l));
        peaks.push_back(peak);
    }
    // Ranked by the amplitude shown; ties (equal tones) in the order of the bins.
    std::stable_sort(peaks.begin(), peaks.end(),
                     [](const CPeak& a, const CPeak& b) { return a.dAmplitude > b.dAmplitude; });
    if (peaks.size() > static_cast<size_t>(rule.nCount))
        peaks.resize(static_cast<size_t>(rule.nCount));
    return peaks;
}

std::vector<CPeak> FindPeaks(const std::vector<CComplexNum>& spectrum, int n, double fs,
                             int count) {
    CPeakRule rule;
    rule.nCount = count;
    return FindPeaks(spectrum, n, fs, rule);
}

CPeakRule PeakRuleOf(const CViewData& data, int count) {
    CPeakRule rule;
    rule.nCount = count;
    rule.window = data.window;
    rule.nSamples = data.nSamples;
    return rule;
}

std::vector<CPeak> FindPeaks(const CViewData& data, const CPeakRule& rule) {
    return FindPeaks(data.spectrum, data.nN, data.dHz, rule);
}

std::string FormatPeaks(const std::vector<CPeak>& peaks) {
    std::string out = "frequency\tamplitude\tbin\tvalue\n";
    char line[128];
    for (const CPeak& p : peaks) {
        std::snprintf(line, sizeof line, "%.9g\t%.9g\t%d\t%.9g\n", p.dFreq, p.dAmplitude, p.nBin,
                      p.dBinValue);
        out += line;
    }
    return out;
}

std::string SpectrumPeaksText(const CViewData& data, int count) {
    return FormatPeaks(FindPeaks(data, PeakRuleOf(data, count)));
}
