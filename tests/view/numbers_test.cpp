// The view's numeric parts, without a display: pyramid, peaks, quantities, axes and ticks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "AxisScale.h"
#include "MinMaxPyramid.h"
#include "PeakFinder.h"
#include "SpectrumQuantity.h"
#include "ViewTestUtil.h"

using namespace quavio::test;

// Compares the pyramid with a plain loop over random half-open ranges [a, b). The fixed seed makes
// a failure repeatable.
TEST(MinMaxPyramid, EveryRangeMatchesADirectScan) {
    std::mt19937 rng(7);
    std::normal_distribution<double> noise;
    for (size_t n : {1u, 7u, 8u, 9u, 100u, 1024u, 5000u}) {
        std::vector<double> y(n);
        for (double& v : y)
            v = noise(rng);
        // One NaN sits in the middle and has to be skipped. For n = 1 it is the only sample, so
        // even the full range must answer as an empty one does.
        y[n / 2] = std::numeric_limits<double>::quiet_NaN();
        CMinMaxPyramid pyr;
        pyr.Build(y.data(), n);
        // The upper bound n is included, so b can stand one past the last sample and a range can
        // reach the end of the data.
        std::uniform_int_distribution<size_t> pick(0, n);
        for (int t = 0; t < 300; ++t) {
            size_t a = pick(rng), b = pick(rng);
            if (a > b)
                std::swap(a, b);
            // These starting values are also the expected result when a equals b or when nothing
            // but NaN lies in the range: minimum +infinity, maximum -infinity.
            double lo = INFINITY, hi = -INFINITY;
            for (size_t i = a; i < b; ++i)
                if (!std::isnan(y[i])) {
                    lo = std::min(lo, y[i]);
                    hi = std::max(hi, y[i]);
                }
            const CMinMax m = pyr.Range(a, b);
            ASSERT_EQ(m.dMin, lo) << n << " [" << a << "," << b << ")";
            ASSERT_EQ(m.dMax, hi) << n << " [" << a << "," << b << ")";
        }
    }
}

// A spike of one sample among 2097152 must survive however many samples share a column, from all
// of them down to about 1092 at 1921 columns.
TEST(MinMaxPyramid, ColumnEnvelopeKeepsAOneSampleSpikeAtEveryWidth) {
    const size_t n = 1u << 21;
    std::vector<double> y(n, 0.0);
    const size_t spike = 1234567;
    y[spike] = 5.0;
    CMinMaxPyramid pyr;
    pyr.Build(y.data(), n);
    for (size_t columns : {1u, 3u, 640u, 1000u, 1921u}) {
        std::vector<size_t> edges(columns + 1);
        // Neighbouring columns share an edge, so no sample falls between them. Three columns give
        // the edges 0, 699050, 1398101 and 2097152, and the spike at 1234567 lies in the middle
        // one.
        for (size_t c = 0; c <= columns; ++c)
            edges[c] = c * n / columns;
        const std::vector<CMinMax> env = ColumnEnvelope(pyr, edges);
        ASSERT_EQ(env.size(), columns);
        double top = 0.0;
        for (const CMinMax& m : env)
            top = std::max(top, m.dMax);
        EXPECT_EQ(top, 5.0) << columns << " columns";
    }
}

// 4096 samples at 1024 Hz make bins 0.25 Hz wide, so 50, 120 and 300 Hz fall exactly on bins 200,
// 480 and 1200. With no offset to correct, the bin's own value equals the refined amplitude.
TEST(Peaks, SampleFileTonesAtTheirFrequenciesAndAmplitudes) {
    const auto data = MakeRunData(ReadColumn(QUAVIO_SOURCE_DIR "/data/sample.txt", 2), 1024.0);
    ASSERT_EQ(data->nN, 4096);
    const std::vector<CPeak> peaks = FindPeaks(data->spectrum, data->nN, data->dHz);
    // Only the three tones: the file's rounding (about 6e-11) does not stand out of itself.
    ASSERT_EQ(peaks.size(), 3u);
    // Listed by falling amplitude, the order in which the peaks are expected back, since the loop
    // compares them index by index.
    const struct {
        double f, a;
        int bin;
    } want[] = {{50.0, 1.0, 200}, {120.0, 0.5, 480}, {300.0, 0.25, 1200}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(peaks[i].dFreq, want[i].f, 1e-6);
        EXPECT_NEAR(peaks[i].dAmplitude, want[i].a, 1e-6);
        EXPECT_EQ(peaks[i].nBin, want[i].bin);
        EXPECT_NEAR(peaks[i].dBinValue, want[i].a, 1e-6);
    }
}

// A tone of f Hz sampled n times at fs; its place in bins is f * n / fs, chosen so that it is not
// a whole number.
struct OffBinCase {
    int n;
    double fs, f;
};

class OffBinTone : public ::testing::TestWithParam<OffBinCase> {};

TEST_P(OffBinTone, RefinedWithinAHundredthOfABin) {
    const OffBinCase c = GetParam();
    const auto data = MakeRunData(Tone(c.n, c.fs, c.f, 0.7), c.fs);
    const std::vector<CPeak> peaks = FindPeaks(data->spectrum, c.n, c.fs, 1);
    ASSERT_EQ(peaks.size(), 1u);
    const double binHz = c.fs / c.n;
    EXPECT_NEAR(peaks[0].dFreq, c.f, 0.01 * binHz);
    // At 50.5 Hz with bins 1 Hz wide the tone is as near to bin 50 as to bin 51, and either is
    // accepted; the 1e-9 absorbs rounding.
    EXPECT_NEAR(peaks[0].nBin, c.f / binHz, 0.5 + 1e-9); // the bin nearest the tone
    EXPECT_NEAR(peaks[0].dAmplitude, 0.7, 0.7 * 0.01);
}

// In bins the tones lie at 50.3, 201.2, 50.5, 49.8, about 1365.84 and about 25.86, so offsets to
// both sides of the nearest bin are covered.
INSTANTIATE_TEST_SUITE_P(
    Tones, OffBinTone,
    ::testing::Values(OffBinCase{1024, 1024.0, 50.3}, OffBinCase{4096, 1024.0, 50.3},
                      OffBinCase{1024, 1024.0, 50.5}, OffBinCase{1024, 1024.0, 49.8},
                      OffBinCase{65536, 48000.0, 1000.37}, OffBinCase{256, 100.0, 10.1}));

// The tones are sampled 512 times at 512 Hz, so a frequency in Hz is also its bin number. With a
// sampling frequency of 0 the result is in bins, hence 20.25 and 100 again.
TEST(Peaks, FrequencyInBinsWithoutSamplingFrequencyAndLargestFirst) {
    std::vector<double> x = Tone(512, 512.0, 20.25, 1.0);
    const std::vector<double> y = Tone(512, 512.0, 100.0, 3.0);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] += y[i];
    const auto data = MakeRunData(x, 0.0);
    const std::vector<CPeak> peaks = FindPeaks(data->spectrum, 512, 0.0, 2);
    ASSERT_EQ(peaks.size(), 2u);
    // Each tone's leakage moves the other's estimate slightly.
    EXPECT_NEAR(peaks[0].dFreq, 100.0, 0.01);
    EXPECT_NEAR(peaks[0].dAmplitude, 3.0, 0.01);
    EXPECT_EQ(peaks[0].nBin, 100);
    EXPECT_NEAR(peaks[1].dFreq, 20.25, 0.02);
}

// A spectrum that is no lone tone (a ramp: its largest bin is bin 1, next to the removed
// mean) keeps its peak within half a bin and its amplitude near the bin's own, not the
// runaway value a gain correction for a whole bin's offset would give.
TEST(Peaks, ANonToneKeepsItsEstimateBounded) {
    std::vector<double> ramp(4096);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = i / 1024.0;
    const auto data = MakeRunData(ramp, 0.0);
    const std::vector<CPeak> peaks = FindPeaks(data->spectrum, 4096, 0.0, 1);
    ASSERT_EQ(peaks.size(), 1u);
    EXPECT_EQ(peaks[0].nBin, 1);
    // Half a bin below bin 1 is 0.5, the lowest position the estimate may take.
    EXPECT_GE(peaks[0].dBin, 0.5);
    // 2|X|/N is the amplitude of a tone that lies exactly on the bin.
    const double binAmplitude = 2 * data->spectrum[1].Abs() / 4096;
    EXPECT_TRUE(std::isfinite(peaks[0].dAmplitude));
    // A tone half a bin away shows 2/π of itself in its bin, so the largest correction for that
    // offset is π/2, about 1.571; the limit of 1.6 leaves a little room.
    EXPECT_LE(peaks[0].dAmplitude, 1.6 * binAmplitude);
    EXPECT_GE(peaks[0].dAmplitude, binAmplitude);
}

// The spectra have n/2 + 1 bins: 33 for 64 samples, 9 for 16. Equal neighbours must not hide a
// peak or count twice; the first of them, bin 3, stands for the plateau.
TEST(Peaks, FlatAndEmptySpectraHaveNoPeaks) {
    std::vector<CComplexNum> zero(33);
    EXPECT_TRUE(FindPeaks(zero, 64, 1000.0).empty());
    std::vector<CComplexNum> plateau(9, CComplexNum(0, 0));
    plateau[3] = plateau[4] = CComplexNum(2.0, 0.0);
    const std::vector<CPeak> p = FindPeaks(plateau, 16, 0.0);
    ASSERT_EQ(p.size(), 1u); // a plateau is one peak
    EXPECT_EQ(p[0].nBin, 3);
    EXPECT_TRUE(FindPeaks({}, 0, 0.0).empty());
}

// The columns are in another order than the fields: bin 481 is written third, and its refined
// position 481.2 does not appear in the text.
TEST(Peaks, FormattedAsTabSeparatedLinesWithAHeader) {
    const std::vector<CPeak> peaks = {{200, 200.0, 50.0, 1.0, 1.0}, {481, 481.2, 120.3, 0.25, 0.2}};
    EXPECT_EQ(FormatPeaks(peaks),
              "frequency\tamplitude\tbin\tvalue\n50\t1\t200\t1\n120.3\t0.25\t481\t0.2\n");
}

// For 3 - 4i the squared magnitude is 25 and the magnitude 5, so with n = 8 the power is 3.125 and
// the amplitude 1.25.
TEST(SpectrumQuantity, AsTheSpectrumTableDefinesThem) {
    const CComplexNum x(3.0, -4.0);
    const int n = 8;
    EXPECT_DOUBLE_EQ(SpectrumValue(ESpectrumY::Norm, x, n), 25.0);
    EXPECT_DOUBLE_EQ(SpectrumValue(ESpectrumY::Sqrt, x, n), 5.0);
    EXPECT_DOUBLE_EQ(SpectrumValue(ESpectrumY::Power, x, n), 25.0 / 8.0);
    EXPECT_DOUBLE_EQ(SpectrumValue(ESpectrumY::Amplitude, x, n), 2.0 * 5.0 / 8.0);
    EXPECT_DOUBLE_EQ(SpectrumValue(ESpectrumY::Phase, x, n), std::atan(-4.0 / 3.0));
    // A zero real part leaves no quotient to take the arctangent of; π/2 is expected here although
    // the imaginary part is negative.
    EXPECT_DOUBLE_EQ(SpectrumValue(ESpectrumY::Phase, CComplexNum(0.0, -1.0), n),
                     std::numbers::pi / 2.0);
    // Each name must parse and be written back unchanged, so parser and writer have to be extended
    // together.
    for (const char* name : {"norm", "sqrt", "power", "amplitude", "phase"}) {
        ESpectrumY y;
        ASSERT_EQ(ParseSpectrumY(name, y), 1) << name;
        EXPECT_STREQ(SpectrumYName(y), name);
    }
    ESpectrumY y = ESpectrumY::Norm;
    EXPECT_EQ(ParseSpectrumY("dB", y), 0);
}

TEST(AxisMap, LogAndDbPutZerosNegativesAndNaNOnTheFloor) {
    for (EAxisScale s : {EAxisScale::Log, EAxisScale::Db}) {
        // The low end of the range maps to pixel 400 and the high end to pixel 10, so the floor is
        // the larger pixel number. 1e-3 is half-way in the logarithm between 1e-6 and 1: 400 - 390
        // / 2 = 205.
        const CAxisMap m(s, AxisCoord(s, 1e-6), AxisCoord(s, 1.0), 400.0, 10.0);
        for (double v : {0.0, -1.0, -0.0, std::numeric_limits<double>::quiet_NaN(),
                         -std::numeric_limits<double>::infinity()})
            EXPECT_EQ(m.ToPixel(v), 400.0) << v;
        EXPECT_NEAR(m.ToPixel(1e-3), 205.0, 1e-9);
        // Extreme values, infinity among them, must still give a finite pixel.
        for (double v : {1e-300, 1e300, std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::denorm_min()}) {
            const double p = m.ToPixel(v);
            EXPECT_TRUE(std::isfinite(p)) << v;
        }
    }
    // dB of an amplitude: 20 log10.
    EXPECT_DOUBLE_EQ(AxisCoord(EAxisScale::Db, 0.1, 20.0), -20.0);
    // The third argument is the factor before log10: 10 for a power, where 0.1 is -10 dB.
    // AxisValue inverts the mapping with the same factor.
    EXPECT_DOUBLE_EQ(AxisCoord(EAxisScale::Db, 0.1, 10.0), -10.0);
    EXPECT_DOUBLE_EQ(AxisValue(EAxisScale::Db, -20.0, 20.0), 0.1);
    // A degenerate range still maps finitely.
    const CAxisMap flat(EAxisScale::Linear, 2.0, 2.0, 0.0, 100.0);
    // With both ends at 2.0 the extent is zero, and dividing by it unguarded would not give a
    // finite pixel.
    EXPECT_TRUE(std::isfinite(flat.ToPixel(2.0)));
}

TEST(Ticks, LinearTicksAreRoundStepsInsideTheRange) {
    const struct {
        double lo, hi;
        double step;
    } cases[] = {{0.0, 512.0, 100.0}, {-1.2, 1.2, 0.5}, {0.0, 1e-9, 2e-10}, {49.9, 50.1, 0.05}};
    for (const auto& c : cases) {
        const std::vector<CTick> t = LinearTicks(c.lo, c.hi, 6);
        ASSERT_GE(t.size(), 2u) << c.lo;
        // The 6 passed in is a target for the number of ticks, and one more is tolerated. 0 to 512
        // in steps of 100 gives six, 0 to 500.
        EXPECT_LE(t.size(), 7u) << c.lo;
        for (size_t i = 0; i < t.size(); ++i) {
            EXPECT_GE(t[i].dCoord, c.lo - 1e-12);
            EXPECT_LE(t[i].dCoord, c.hi + 1e-12);
            if (i > 0) {
                EXPECT_NEAR(t[i].dCoord - t[i - 1].dCoord, c.step, c.step * 1e-9) << c.lo;
            }
        }
    }
    EXPECT_EQ(LinearTicks(0.0, 512.0, 6)[1].strLabel, "100");
    // Ticks are multiples of the step, not offsets from the lower end: from -1.2 in steps of 0.5
    // the first is -1.0, written with the step's one decimal.
    EXPECT_EQ(LinearTicks(-1.2, 1.2, 6)[0].strLabel, "-1.0");
    // An empty or an infinite range yields no ticks at all.
    EXPECT_TRUE(LinearTicks(1.0, 1.0).empty());
    EXPECT_TRUE(LinearTicks(0.0, std::numeric_limits<double>::infinity()).empty());
}

TEST(Ticks, LogTicksOnDecadesWithMinorsWhenFew) {
    // Limits and tick coordinates are log10 values, so this axis runs from 0.01 to 10. Its four
    // decades leave three gaps, each with eight minors at 2 to 9 times the lower decade.
    const std::vector<CTick> few = LogTicks(-2.0, 1.0, 8);
    std::vector<double> majors;
    int minors = 0;
    for (const CTick& t : few)
        t.bMajor ? majors.push_back(t.dCoord) : void(++minors);
    EXPECT_EQ(majors, (std::vector<double>{-2.0, -1.0, 0.0, 1.0}));
    EXPECT_EQ(minors, 3 * 8);
    EXPECT_EQ(few.back().strLabel, "10");
    // Thirty decades: at most about eight labels, none between decades.
    const std::vector<CTick> many = LogTicks(-30.0, 0.0, 8);
    EXPECT_LE(many.size(), 9u);
    // Multiples of four from -30 to 0 are -28, -24 and so on up to 0, eight ticks in all. The
    // first label is therefore 1e-28, since -30 is not such a multiple.
    for (const CTick& t : many) {
        EXPECT_TRUE(t.bMajor);
        EXPECT_EQ(std::fmod(t.dCoord, 4.0), 0.0); // every fourth decade
    }
    EXPECT_EQ(many.front().strLabel, "1e-28");
    // Less than a decade: linear steps of the values.
    const std::vector<CTick> narrow = LogTicks(std::log10(2.0), std::log10(5.0), 4);
    ASSERT_FALSE(narrow.empty());
    // The steps are linear in the value but the coordinate stays a logarithm, so it is raised back
    // to compare with 2.
    EXPECT_NEAR(std::pow(10.0, narrow[0].dCoord), 2.0, 1e-12);
}

// Ranked by the refined amplitude, the one shown: a tone half-way between bins shows 0.64 of
// itself in its bin and still comes before a smaller tone on a bin.
TEST(Peaks, RankedByTheRefinedAmplitudeWithTheBinsOwnValueBeside) {
    const auto data =
        MakeRunData(Sum(Tone(1024, 1024.0, 50.5, 1.0), Tone(1024, 1024.0, 200.0, 0.8)), 1024.0);
    // Bins are 1 Hz wide, so ranking by the bins' own values would put the 200 Hz tone, 0.8 on its
    // bin, before the tone at 50.5 Hz.
    const std::vector<CPeak> peaks = FindPeaks(data->spectrum, 1024, 1024.0);
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_NEAR(peaks[0].dFreq, 50.5, 0.01);
    EXPECT_NEAR(peaks[0].dAmplitude, 1.0, 0.01);
    EXPECT_LT(peaks[0].dBinValue, 0.7);
    EXPECT_NEAR(peaks[0].dBinValue, 2 * data->spectrum[peaks[0].nBin].Abs() / 1024, 1e-15);
    EXPECT_NEAR(peaks[1].dAmplitude, 0.8, 1e-5); // the other tone's leakage
}

// Noise has no peaks that stand out; a tone in it is found alone.
TEST(Peaks, NoiseGivesNoPeaksAndAToneInItIsFoundAlone) {
    std::mt19937 gen(7);
    std::normal_distribution<double> noise(0.0, 0.01);
    std::vector<double> x(8192);
    for (double& v : x)
        v = noise(gen);
    EXPECT_TRUE(FindPeaks(MakeRunData(x, 1000.0)->spectrum, 8192, 1000.0).empty());
    // The noise averages down to about 2 * 0.01 / √8192, some 0.0002 in a bin, and the tone of
    // 0.05 stands more than a hundred times above it.
    x = Sum(x, Tone(8192, 1000.0, 123.4, 0.05));
    const std::vector<CPeak> peaks = FindPeaks(MakeRunData(x, 1000.0)->spectrum, 8192, 1000.0);
    ASSERT_EQ(peaks.size(), 1u);
    // A bin is about 0.122 Hz wide here, so the tolerance is roughly a sixth of a bin.
    EXPECT_NEAR(peaks[0].dFreq, 123.4, 0.02);
    // A lower prominence lets the noise's maxima in.
    CPeakRule loose;
    loose.dProminenceDb = 3.0;
    EXPECT_GT(FindPeaks(MakeRunData(x, 1000.0)->spectrum, 8192, 1000.0, loose).size(), 5u);
}

// Every label of an axis in one format: no "500000" beside "1e+06", no "0.01" beside "1e-4".
TEST(Ticks, OneFormatPerAxisWithSiPrefixes) {
    // The whole axis shares one prefix and one number of decimals, so 1000000 reads 1.0M beside
    // 0.2M. Zero is the exception and stays a bare 0.
    const struct {
        double lo, hi;
        std::vector<std::string> labels;
    } cases[] = {{0.0, 1.2e6, {"0", "0.2M", "0.4M", "0.6M", "0.8M", "1.0M", "1.2M"}},
                 {0.0, 6e5, {"0", "100k", "200k", "300k", "400k", "500k", "600k"}},
                 {0.0, 3e-4, {"0", "50µ", "100µ", "150µ", "200µ", "250µ", "300µ"}},
                 {-1.2, 1.2, {"-1.0", "-0.5", "0", "0.5", "1.0"}}};
    for (const auto& c : cases) {
        std::vector<std::string> got;
        for (const CTick& t : LinearTicks(c.lo, c.hi, 6))
            got.push_back(t.strLabel);
        EXPECT_EQ(got, c.labels) << c.hi;
    }
    // A log axis reaching past 1e5 labels all its decades as powers of ten.
    for (const CTick& t : LogTicks(-1.0, 7.0, 8)) {
        if (t.bMajor) {
            // Searching backwards from position 0 tests whether the label starts with 1e. That
            // holds for the tick at 1 too, whereas the shorter axis above writes its last decade
            // as 10.
            EXPECT_EQ(t.strLabel.rfind("1e", 0), 0u) << t.strLabel;
        }
    }
}
