// Window functions: their textbook gains, the periodic form, the names, the kernel's gain
// against a direct sum, and the peak offset estimate on windowed tones.
#include "FourierFFT.h"
#include "WindowFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

namespace {

CWindowChoice Choice(const std::string& name) {
    CWindowChoice choice;
    EXPECT_TRUE(ParseWindow(name, choice)) << name;
    return choice;
}

// Coherent gain and equivalent noise bandwidth as the tables of Harris (1978) and Heinzel
// et al. (2002) give them, to their digits.
TEST(WindowFunction, GainsMatchTextbookValues) {
    struct Case {
        const char* name;
        double gain, bandwidth, tolerance;
    } cases[] = {
        {"rect", 1.0, 1.0, 1e-12},
        {"hann", 0.5, 1.5, 1e-12},
        {"hamming", 0.54, 1.3628, 1e-4},
        {"blackman", 0.42, 1.7268, 1e-4},
        {"blackmanharris", 0.35875, 2.0044, 1e-4},
        {"flattop", 0.2156, 3.7702, 1e-4},
        // Kaiser-Bessel alpha = 3 (beta = 3 pi): gain 0.40, bandwidth 1.80 bins.
        {"kaiser:9.42477796076938", 0.40, 1.80, 5e-3},
        {"kaiser:0", 1.0, 1.0, 1e-12},
    };
    for (const Case& c : cases) {
        const std::vector<double> w = MakeWindow(Choice(c.name), 4096);
        EXPECT_NEAR(CoherentGain(w), c.gain, c.tolerance) << c.name;
        EXPECT_NEAR(NoiseBandwidth(w), c.bandwidth, c.tolerance) << c.name;
    }
}

TEST(WindowFunction, PeriodicFormIsEvenAroundTheMiddle) {
    for (const char* name :
         {"hann", "hamming", "blackman", "blackmanharris", "flattop", "kaiser:6"}) {
        const int n = 64;
        const std::vector<double> w = MakeWindow(Choice(name), n);
        ASSERT_EQ(w.size(), 64u);
        for (int i = 1; i < n; ++i)
            EXPECT_NEAR(w[i], w[n - i], 1e-15) << name << " " << i;
        EXPECT_NEAR(w[n / 2], *std::max_element(w.begin(), w.end()), 1e-15) << name;
    }
    EXPECT_NEAR(MakeWindow(Choice("hann"), 8)[0], 0.0, 1e-17);
    EXPECT_NEAR(MakeWindow(Choice("hann"), 8)[2], 0.5, 1e-15);
}

TEST(WindowFunction, NamesParseAndRoundTrip) {
    for (const char* name : {"rect", "hann", "hamming", "blackman", "blackmanharris", "flattop",
                             "kaiser:8.6", "kaiser:0", "kaiser:14"})
        EXPECT_EQ(WindowName(Choice(name)), name);
    CWindowChoice choice;
    for (const char* bad : {"", "Hann", "kaiser", "kaiser:", "kaiser:-1", "kaiser:x",
                            "kaiser:inf", "kaiser:nan", "hann ", "welch"})
        EXPECT_FALSE(ParseWindow(bad, choice)) << bad;
}

// The kernel's gain against the direct sum |sum_t w(t) exp(-2 pi i x t / n)| / sum(w).
TEST(WindowFunction, KernelGainMatchesDirectSum) {
    const int n = 512;
    for (const char* name : {"rect", "hann", "hamming", "blackman", "blackmanharris", "flattop",
                             "kaiser:8.6"}) {
        const CWindowChoice choice = Choice(name);
        const std::vector<double> w = MakeWindow(choice, n);
        double sum = 0.0;
        for (double v : w)
            sum += v;
        for (double x : {0.1, 0.25, 0.5, 0.77, 1.0, 1.3, 2.5}) {
            std::complex<double> z;
            for (int t = 0; t < n; ++t)
                z += w[t] * std::polar(1.0, -2.0 * std::numbers::pi * x * t / n);
            // The Kaiser kernel is that of the continuous window: close, not exact.
            const double tolerance = choice.kind == WindowKind::Kaiser ? 2e-3 : 1e-12;
            EXPECT_NEAR(WindowKernelGain(choice, x, n), std::abs(z) / sum, tolerance)
                << name << " x=" << x;
        }
    }
}

// The magnitudes of bins 0 ... n/2 of a real tone of amplitude a at bin f, windowed.
std::vector<double> WindowedTone(const CWindowChoice& choice, int n, double f, double a) {
    const std::vector<double> w = MakeWindow(choice, n);
    CFourierFFT fft;
    EXPECT_EQ(fft.Create(n), 1);
    for (int t = 0; t < n; ++t)
        fft.m_bufIn.m_pBuff[t] =
            CComplexNum(w[t] * a * std::cos(2.0 * std::numbers::pi * f * t / n + 0.4), 0.0);
    fft.Transform(1);
    std::vector<double> mag(static_cast<std::size_t>(n / 2 + 1));
    for (int k = 0; k <= n / 2; ++k)
        mag[k] = std::sqrt(fft.m_bufOut.m_pBuff[k].Norm());
    return mag;
}

// Off-bin tones anywhere between two bins: the offset and the amplitude corrected by the
// kernel's gain there, against the targets (Hann 0.01 bin and 0.5 %, flat-top 0.1 %).
TEST(WindowFunction, OffsetEstimateMeetsTheTargets) {
    struct Case {
        const char* name;
        double bins, amplitude;
    } cases[] = {
        {"hann", 0.01, 0.005},           {"flattop", 0.05, 0.001},
        {"hamming", 0.01, 0.005},        {"blackman", 0.01, 0.005},
        {"blackmanharris", 0.01, 0.005}, {"kaiser:8.6", 0.02, 0.005},
    };
    const int n = 4096;
    for (const Case& c : cases) {
        const CWindowChoice choice = Choice(c.name);
        const double sum = CoherentGain(MakeWindow(choice, n)) * n;
        for (double f = 300.0; f <= 301.0; f += 0.0625) {
            const std::vector<double> mag = WindowedTone(choice, n, f, 2.5);
            int k = 1;
            for (int i = 1; i < n / 2; ++i)
                if (mag[i] > mag[k])
                    k = i;
            const double d = WindowedBinOffset(choice, mag[k - 1], mag[k], mag[k + 1], n);
            EXPECT_NEAR(k + d, f, c.bins) << c.name << " f=" << f;
            const double amplitude = 2.0 * mag[k] / sum / WindowKernelGain(choice, d, n);
            EXPECT_NEAR(amplitude / 2.5, 1.0, c.amplitude) << c.name << " f=" << f;
        }
    }
}

// Padded with zeros to four times its length, a Hann-windowed tone is found as closely.
TEST(WindowFunction, OffsetEstimateOnAPaddedSeries) {
    const int l = 1000, n = 4096;
    const CWindowChoice choice = Choice("hann");
    const std::vector<double> w = MakeWindow(choice, l);
    CFourierFFT fft;
    ASSERT_EQ(fft.Create(n), 1);
    const double f = 123.37; // in bins of n
    for (int t = 0; t < l; ++t)
        fft.m_bufIn.m_pBuff[t] = CComplexNum(w[t] * std::cos(2.0 * std::numbers::pi * f * t / n), 0.0);
    fft.Transform(1);
    auto mag = [&](int k) { return std::sqrt(fft.m_bufOut.m_pBuff[k].Norm()); };
    const int k = 123;
    const double d = WindowedBinOffset(choice, mag(k - 1), mag(k), mag(k + 1), n, l);
    EXPECT_NEAR(k + d, f, 0.01);
    const double amplitude = 2.0 * mag(k) / (0.5 * l) / WindowKernelGain(choice, d * l / n, l);
    EXPECT_NEAR(amplitude, 1.0, 0.005);
}

} // namespace
