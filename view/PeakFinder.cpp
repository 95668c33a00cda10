// The largest local maxima of a spectrum, refined between the bins from their complex neighbours.
#include "PeakFinder.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>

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

std::vector<CPeak> FindPeaks(const std::vector<CComplexNum>& spectrum, int n, double fs,
                             int count) {
    std::vector<CPeak> peaks;
    const int last = static_cast<int>(spectrum.size()) - 1;
    if (count <= 0 || last < 1)
        return peaks;
    // A min-heap of (|X|^2, bin) keeps the count largest local maxima in one pass.
    using Entry = std::pair<double, int>;
    std::vector<Entry> heap;
    heap.reserve(static_cast<size_t>(count) + 1);
    auto greater = [](const Entry& a, const Entry& b) { return a.first > b.first; };
    // Most bins lie below the smallest kept peak: that test comes first and is rarely true.
    double floor = 0.0;
    double prev = spectrum[0].Norm(), p = spectrum[1].Norm();
    for (int k = 1; k <= last; ++k) {
        const double next = k < last ? spectrum[k + 1].Norm() : -1.0;
        // Rising into k strictly and not rising after it: a plateau counts once.
        if (p > floor && p > prev && !(next > p)) {
            if (static_cast<int>(heap.size()) == count) {
                std::pop_heap(heap.begin(), heap.end(), greater);
                heap.pop_back();
            }
            heap.emplace_back(p, k);
            std::push_heap(heap.begin(), heap.end(), greater);
            if (static_cast<int>(heap.size()) == count)
                floor = heap.front().first;
        }
        prev = p;
        p = next;
    }
    std::sort_heap(heap.begin(), heap.end(), greater);
    for (const Entry& e : heap) {
        const double d = RefineBinOffset(spectrum, e.second, n);
        CPeak peak;
        peak.nBin = e.second;
        peak.dBin = e.second + d;
        peak.dFreq = fs != 0.0 ? peak.dBin * fs / n : peak.dBin;
        peak.dAmplitude = 2.0 * std::sqrt(e.first) / n / RectangularWindowGain(d, n);
        peaks.push_back(peak);
    }
    return peaks;
}

std::string FormatPeaks(const std::vector<CPeak>& peaks) {
    std::string out = "frequency\tamplitude\tbin\n";
    char line[96];
    for (const CPeak& p : peaks) {
        std::snprintf(line, sizeof line, "%.9g\t%.9g\t%d\n", p.dFreq, p.dAmplitude, p.nBin);
        out += line;
    }
    return out;
}
