// The averaged spectrum against scipy.signal.welch (reference numbers written by
// data/welch_reference.py), white noise's density, and the spectrogram's rows.
#include "SpectralAverage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks the averaged density, its frequencies and its amplitudes, then compares the spectrogram
// with that same average. Synthetic series go through WelchSpectrum under a CSegmentRule, and the
// results are held against reference numbers, closed formulas or one another. Each case's position
// in kCases is the number the reference file uses for it, so order and values must stay in step
// with the script that wrote the file.
struct Case {
    std::uint32_t seed;
    int samples;
    double cycles, amplitude, offset;
    int segment;
    double overlap, fs;
};
// As CASES in data/welch_reference.py.
const Case kCases[] = {
    {1, 3000, 0.1037, 1.0, 0.3, 256, 50.0, 1000.0},
    {2, 2500, 0.25, 3.0, -2.0, 128, 25.0, 1.0},
    {3, 1000, 0.0371, 0.01, 5.0, 64, 75.0, 44100.0},
};

// A sine plus uniform noise in [-0.5, 0.5) plus an offset. The noise relies on 32-bit unsigned
// wraparound, so a seed gives the same integers on every platform. Seed 1 steps to 1015568748,
// which divides to about 0.2365; with sin(0) = 0 and offset 0.3 the first sample is about 0.0365.
std::vector<double> Series(const Case& c) {
    std::vector<double> x(static_cast<std::size_t>(c.samples));
    std::uint32_t s = c.seed;
    for (int i = 0; i < c.samples; ++i) {
        s = s * 1664525u + 1013904223u;
        x[i] = c.amplitude * std::sin(2 * std::numbers::pi * c.cycles * i) +
               (s / 4294967296.0 - 0.5) + c.offset;
    }
    return x;
}

TEST(Welch, MatchesScipyForEveryWindow) {
    std::ifstream in(QUAVIO_TEST_DATA_DIR "/welch_reference.txt");
    ASSERT_TRUE(in) << "welch_reference.txt";
    std::map<std::pair<int, std::string>, std::vector<double>> reference;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        int c = 0, k = 0;
        std::string window;
        double density = 0.0;
        fields >> c >> window >> k >> density;
        auto& bins = reference[{c, window}];
        // A bin's number must equal the count already stored, so a gap, a duplicate or a reordered
        // line stops the test here instead of shifting later comparisons.
        ASSERT_EQ(static_cast<int>(bins.size()), k);
        bins.push_back(density);
    }
    // Three cases times seven windows; a truncated or empty file would otherwise pass with fewer
    // comparisons.
    ASSERT_EQ(reference.size(), 21u);
    for (const auto& [key, expected] : reference) {
        const Case& c = kCases[key.first];
        CSegmentRule rule;
        rule.nSegment = c.segment;
        rule.dOverlap = c.overlap;
        ASSERT_TRUE(ParseWindow(key.second, rule.window));
        const std::vector<double> x = Series(c);
        CWelchSpectrum welch;
        ASSERT_TRUE(WelchSpectrum(x.data(), x.size(), c.fs, rule, welch));
        ASSERT_EQ(welch.density.size(), expected.size());
        // The tolerance scales with the highest bin, since rounding error from a strong peak would
        // swamp a purely relative check on bins near zero.
        const double largest = *std::max_element(expected.begin(), expected.end());
        for (std::size_t k = 0; k < expected.size(); ++k)
            ASSERT_NEAR(welch.density[k], expected[k], 1e-12 * largest)
                << key.first << " " << key.second << " bin " << k;
        EXPECT_DOUBLE_EQ(welch.freq[1], c.fs / c.segment);
    }
}

// White noise of variance s^2 at fs: the density's mean over the band is 2 s^2 / fs.
TEST(Welch, WhiteNoiseDensity) {
    std::mt19937_64 rng(7);
    const double sigma = 0.7, fs = 500.0;
    std::normal_distribution<double> noise(0.0, sigma);
    std::vector<double> x(1 << 18);
    for (double& v : x)
        v = noise(rng);
    for (const char* window : {"hann", "rect", "blackmanharris", "flattop"}) {
        CSegmentRule rule;
        rule.nSegment = 1024;
        ASSERT_TRUE(ParseWindow(window, rule.window));
        CWelchSpectrum welch;
        ASSERT_TRUE(WelchSpectrum(x.data(), x.size(), fs, rule, welch));
        double mean = 0.0;
        // Leaves out bin 0 and the Nyquist bin, which a one-sided density does not double. Of 513
        // bins, 511 are averaged, and the expected level is 2 * 0.49 / 500 = 0.00196.
        for (std::size_t k = 1; k + 1 < welch.density.size(); ++k)
            mean += welch.density[k];
        mean /= static_cast<double>(welch.density.size() - 2);
        EXPECT_NEAR(mean / (2 * sigma * sigma / fs), 1.0, 0.03) << window;
    }
}

// A tone of amplitude a reads a in the amplitude of the average, whatever the window.
TEST(Welch, AmplitudeOfATone) {
    std::vector<double> x(1 << 14);
    // 64 cycles per 1024 samples puts the tone exactly on bin 64, so no off-bin loss enters the
    // reading.
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = 1.5 * std::cos(2 * std::numbers::pi * 64.0 * i / 1024.0) + 0.25;
    for (const char* window : {"hann", "rect", "flattop", "kaiser:8"}) {
        CSegmentRule rule;
        rule.nSegment = 1024;
        ASSERT_TRUE(ParseWindow(window, rule.window));
        CWelchSpectrum welch;
        // With a sampling rate of 0 the frequencies come out in cycles per sample, so bin 64 reads
        // 0.0625.
        ASSERT_TRUE(WelchSpectrum(x.data(), x.size(), 0.0, rule, welch));
        // The mirror tone leaks in at the window's sidelobe level (about -60 dB for Kaiser 8).
        EXPECT_NEAR(welch.amplitude[64], 1.5, 1e-5) << window;
        EXPECT_NEAR(welch.freq[64], 64.0 / 1024.0, 1e-15);
    }
}

TEST(Welch, RefusesBadRules) {
    std::vector<double> x(100, 1.0);
    CWelchSpectrum welch;
    CSegmentRule rule;
    rule.nSegment = 128; // longer than the series
    EXPECT_FALSE(WelchSpectrum(x.data(), x.size(), 1.0, rule, welch));
    // 48 fits into the 100 samples, so only its not being a power of two can cause the refusal.
    rule.nSegment = 48; // no power of two
    EXPECT_FALSE(WelchSpectrum(x.data(), x.size(), 1.0, rule, welch));
    rule.nSegment = 32;
    rule.dOverlap = 100.0;
    EXPECT_FALSE(WelchSpectrum(x.data(), x.size(), 1.0, rule, welch));
    rule.dOverlap = 99.9; // a step of one sample
    EXPECT_TRUE(WelchSpectrum(x.data(), x.size(), 1.0, rule, welch));
    // Starts 0 to 68 each leave room for 32 samples: (100 - 32) / 1 + 1 = 69.
    EXPECT_EQ(welch.nSegments, 69u);
}

// A spectrogram's row is the averaged spectrum of its segment alone, at the segment's centre.
TEST(Spectrogram, RowsAreTheSegmentsSpectra) {
    const Case& c = kCases[0];
    const std::vector<double> x = Series(c);
    CSegmentRule rule;
    rule.nSegment = 256;
    rule.dOverlap = 50.0;
    CSpectrogram gram;
    ASSERT_TRUE(ComputeSpectrogram(x.data(), x.size(), c.fs, rule, gram));
    // 2744 / 128 rounds down to 21, giving 22 rows; the last 56 samples fill no segment.
    ASSERT_EQ(gram.nSegments, (3000u - 256u) / 128u + 1u);
    ASSERT_EQ(gram.nBins, 129);
    for (std::size_t s : {std::size_t{0}, std::size_t{7}, gram.nSegments - 1}) {
        CWelchSpectrum one;
        // Given exactly one segment's samples, the average has a single term and must equal the
        // row.
        ASSERT_TRUE(WelchSpectrum(x.data() + s * 128, 256, c.fs, rule, one));
        for (int k = 0; k < gram.nBins; ++k)
            EXPECT_FLOAT_EQ(gram.At(s, k), static_cast<float>(one.density[k])) << s << " " << k;
        // Start plus half a segment: row 7 lies at (896 + 128) / 1000 = 1.024.
        EXPECT_DOUBLE_EQ(gram.Time(s), (s * 128 + 128) / c.fs);
    }
    EXPECT_DOUBLE_EQ(gram.Freq(128), c.fs / 2);
    EXPECT_EQ(DefaultSpectrogramSegment(1 << 22), 1024);
    EXPECT_EQ(DefaultSpectrogramSegment(4096), 512);
}

} // namespace
