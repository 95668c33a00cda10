// The batch program's window, zero padding, averaged spectrum and spectrogram: the accuracy
// targets of the peak list, the amplitude columns, and the tables against the core's numbers.
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <numbers>
#include <random>

#include "../RunHarness.h"
#include "CellFormat.h"
#include "Language.h"
#include "SpectralAverage.h"

using namespace quavio::test;

namespace {

struct CPeakLine {
    double freq = 0, amplitude = 0;
    int bin = 0;
};

class BatchSpectralTest : public ::testing::Test {
protected:
    TempDir dir;
    fs::path input = dir.path() / "wave.txt";
    // The peak list of the run of args on input (standard output), the tables not written.
    std::vector<CPeakLine> Peaks(std::vector<std::string> args) {
        std::string cmd = std::string(QUAVIO_BATCH) + " -q --fft-out ''";
        for (const std::string& a : args)
            cmd += " '" + a + "'";
        cmd += " '" + input.string() + "'";
        std::vector<CPeakLine> peaks;
        FILE* out = ::popen(cmd.c_str(), "r");
        char line[256];
        while (out && std::fgets(line, sizeof line, out)) {
            CPeakLine p;
            if (std::sscanf(line, "%lf\t%lf\t%d", &p.freq, &p.amplitude, &p.bin) == 3)
                peaks.push_back(p);
        }
        EXPECT_EQ(out ? ::pclose(out) : -1, 0) << cmd;
        return peaks;
    }
};

// x(t) = sum of a cos(2 pi f t / n + phase) with f in bins of n, plus Gaussian noise.
std::vector<double> Tones(int count, int n, const std::vector<std::pair<double, double>>& tones,
                          double noise = 0.0) {
    std::mt19937_64 rng(11);
    std::normal_distribution<double> gauss(0.0, noise > 0.0 ? noise : 1.0);
    std::vector<double> x(static_cast<std::size_t>(count), 0.25);
    for (int t = 0; t < count; ++t) {
        for (const auto& [f, a] : tones)
            x[t] += a * std::cos(2 * std::numbers::pi * f * t / n + 0.7);
        if (noise > 0.0)
            x[t] += gauss(rng);
    }
    return x;
}

// Off-bin tones anywhere between two bins: Hann within 0.01 bin and 0.5 %, flat-top within
// 0.1 % in amplitude.
TEST_F(BatchSpectralTest, PeaksOfOffBinTonesMeetTheTargets) {
    const int n = 4096;
    for (double offset : {0.0, 0.125, 0.3, 0.5, 0.77}) {
        const double f = 700.0 + offset;
        WriteColumn(input, Tones(n, n, {{f, 1.7}}));
        const auto hann = Peaks({"--window", "hann", "--peaks", "1"});
        ASSERT_EQ(hann.size(), 1u);
        EXPECT_NEAR(hann[0].freq, f, 0.01) << offset;
        EXPECT_NEAR(hann[0].amplitude / 1.7, 1.0, 0.005) << offset;
        const auto flat = Peaks({"--window", "flattop", "--peaks", "1"});
        ASSERT_EQ(flat.size(), 1u);
        EXPECT_NEAR(flat[0].amplitude / 1.7, 1.0, 0.001) << offset;
    }
}

// N = 65536, noise 140 dB down: a tone 80 dB below a strong one 20 bins away is ranked second
// through Blackman-Harris, and lost in the strong tone's leakage without a window.
TEST_F(BatchSpectralTest, WeakToneBesideAStrongOneThroughBlackmanHarris) {
    const int n = 65536;
    WriteColumn(input, Tones(n, n, {{10000.37, 1.0}, {10020.37, 1e-4}}, 1e-7));
    const auto bh = Peaks({"--window", "blackmanharris", "--peaks", "5"});
    ASSERT_GE(bh.size(), 2u);
    EXPECT_NEAR(bh[0].freq, 10000.37, 0.01);
    EXPECT_NEAR(bh[1].freq, 10020.37, 0.05);
    EXPECT_NEAR(bh[1].amplitude / 1e-4, 1.0, 0.01);
    for (const CPeakLine& p : Peaks({"--peaks", "10"}))
        EXPECT_GT(std::fabs(p.freq - 10020.37), 0.5) << "found without a window";
}

// The amplitude columns read a tone's amplitude through any window and padded with zeros; the
// table then has N/2 rows.
TEST_F(BatchSpectralTest, AmplitudeColumnsOfWindowedAndPaddedRuns) {
    struct Case {
        std::vector<std::string> args;
        int lines, rows;
    } cases[] = {
        {{"--window", "hann"}, 1024, 512},
        {{"--window", "kaiser:8.6"}, 1024, 512},
        {{"--zero-pad"}, 1000, 512},
        {{"--zero-pad", "--window", "blackman"}, 1000, 512},
        {{}, 1000, 256},
    };
    for (const Case& c : cases) {
        // A tone on bin 64 of the N the run takes.
        const int n = c.rows * 2;
        WriteColumn(input, Tones(c.lines, n, {{64.0, 2.0}}));
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--fft-out", (dir.path() / "t.d").string(), input.string()});
        ASSERT_EQ(RunBatchExe(args), 0);
        const Table t = ReadTable(dir.path() / "t.d");
        ASSERT_TRUE(t.format);
        ASSERT_EQ(t.rows.size(), static_cast<std::size_t>(c.rows)) << c.args.size();
        EXPECT_NEAR(t.rows[63][7], 2.0, 2e-3) << (c.args.empty() ? "" : c.args.back());
    }
}

// The averaged spectrum table holds the core's Welch numbers, rows 0 ... SEGMENT/2, in the
// tables' cells; the spectrogram table a row per segment and bin.
TEST_F(BatchSpectralTest, AveragedSpectrumAndSpectrogramTables) {
    const std::vector<double> x = Tones(5000, 256, {{30.5, 1.0}}, 0.1);
    WriteColumn(input, x);
    std::string err;
    ASSERT_EQ(RunBatchExe({"--hz", "1000", "--welch", "256", "--overlap", "25", "--window",
                           "hamming", "--zero-pad", "--spectrogram-out",
                           (dir.path() / "sg.d").string(), input.string()},
                          &err),
              0)
        << err;
    const Table psd = ReadTable(dir.path() / "wave_PSD.d");
    ASSERT_TRUE(psd.exists && psd.format);
    ASSERT_EQ(psd.rows.size(), 129u);
    CSegmentRule rule;
    rule.nSegment = 256;
    rule.dOverlap = 25;
    ASSERT_TRUE(ParseWindow("hamming", rule.window));
    CWelchSpectrum welch;
    ASSERT_TRUE(WelchSpectrum(x.data(), x.size(), 1000.0, rule, welch));
    char cell[32];
    for (std::size_t k = 0; k < 129; ++k) {
        ASSERT_EQ(psd.rows[k].size(), 3u);
        FormatCellDouble(cell, welch.freq[k]);
        EXPECT_EQ(psd.text.substr(k * 58, 19), cell) << k;
        EXPECT_NEAR(psd.rows[k][1], welch.density[k], 1e-6 * welch.density[k] + 1e-300) << k;
        EXPECT_NEAR(psd.rows[k][2], welch.amplitude[k], 1e-6 * welch.amplitude[k]) << k;
    }
    const Table sg = ReadTable(dir.path() / "sg.d");
    ASSERT_TRUE(sg.exists && sg.format);
    const std::size_t segments = (5000 - 256) / 192 + 1;
    ASSERT_EQ(sg.rows.size(), segments * 129);
    EXPECT_NEAR(sg.rows[0][0], 128 / 1000.0, 1e-9);
    EXPECT_NEAR(sg.rows[129][0], (192 + 128) / 1000.0, 1e-9);
    EXPECT_NEAR(sg.rows[128][1], 500.0, 1e-9);
    // Without --welch no averaged spectrum table; a segment longer than the series is said.
    fs::remove(dir.path() / "wave_PSD.d");
    ASSERT_EQ(RunBatchExe({"--welch", "8192", input.string()}, &err), 0);
    EXPECT_FALSE(fs::exists(dir.path() / "wave_PSD.d"));
    char said[512];
    std::snprintf(said, sizeof said,
                  Tr("quavio-batch: %s: warning: the series of %lld samples is shorter than a "
                     "segment of %lld; no averaged spectrum or spectrogram written\n"),
                  input.c_str(), 4096LL, 8192LL); // the 4096 samples the run takes
    EXPECT_NE(err.find(said), std::string::npos) << err;
}

// --spectrogram draws the page as PNG or SVG; a picture for several inputs is refused.
TEST_F(BatchSpectralTest, SpectrogramPicture) {
    WriteColumn(input, Tones(1 << 14, 1024, {{100.0, 1.0}}));
    const fs::path png = dir.path() / "sg.png", svg = dir.path() / "sg.svg";
    std::string err;
    ASSERT_EQ(RunBatchExe({"--fft-out", "", "--spectrogram", png.string(), input.string()}, &err),
              0)
        << err;
    const std::string identify = "identify -format '%m %w %h' '" + png.string() + "' > '" +
                                 (dir.path() / "id.txt").string() + "'";
    ASSERT_EQ(std::system(identify.c_str()), 0);
    EXPECT_EQ(ReadFile(dir.path() / "id.txt"), "PNG 1000 600");
    ASSERT_EQ(RunBatchExe({"--fft-out", "", "--welch", "256", "--window", "kaiser:6",
                           "--spectrogram", svg.string(), input.string()},
                          &err),
              0)
        << err;
    EXPECT_EQ(std::system(("xmllint --noout '" + svg.string() + "'").c_str()), 0);
    EXPECT_NE(ReadFile(svg).find("kaiser:6"), std::string::npos);
    EXPECT_EQ(RunBatchExe({"--spectrogram", png.string(), input.string(), input.string()}, &err),
              2);
    EXPECT_EQ(RunBatchExe({"--spectrogram", "x.jpg", input.string()}, &err), 2);
}

// Standard error says N and L of a padded run, and that a window reaches the inverse table.
TEST_F(BatchSpectralTest, NotesOfPaddingAndWindowedInverse) {
    WriteColumn(input, Tones(1000, 1024, {{64.0, 1.0}}));
    std::string err;
    ASSERT_EQ(RunBatchExe({"--zero-pad", "--window", "hann", "--ifft", input.string()}, &err), 0)
        << err;
    // In the process's language, as the program says them.
    char padded[512];
    std::snprintf(padded, sizeof padded,
                  Tr("quavio-batch: %s: N = %d: %d samples padded with zeros\n"), input.c_str(),
                  1024, 1000);
    const std::string windowed =
        Tr("note: with --window the inverse-transform table holds the windowed series");
    EXPECT_NE(err.find(padded), std::string::npos) << err;
    EXPECT_NE(err.find(windowed), std::string::npos) << err;
    ASSERT_EQ(RunBatchExe({"--zero-pad", input.string()}, &err), 0);
    EXPECT_EQ(err.find(windowed), std::string::npos) << err;
    // Without --zero-pad nothing is said and 512 samples are taken.
    ASSERT_EQ(RunBatchExe({input.string()}, &err), 0);
    EXPECT_EQ(err.find(padded), std::string::npos) << err;
    EXPECT_EQ(ReadTable(dir.path() / "wave_FFT.d").rows.size(), 256u);
}

TEST_F(BatchSpectralTest, WrongValuesAreRefused) {
    WriteColumn(input, Tones(64, 64, {{3.0, 1.0}}));
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--window", "gauss"},
             {"--window", "kaiser:-2"},
             {"--welch", "1000"},
             {"--welch", "1"},
             {"--overlap", "100"},
             {"--overlap", "-1"},
         }) {
        std::vector<std::string> a = args;
        a.push_back(input.string());
        std::string err;
        EXPECT_EQ(RunBatchExe(a, &err), 2) << args[0] << " " << args[1];
        EXPECT_NE(err.find(args[0]), std::string::npos) << err;
    }
}

} // namespace
