// Windows, averaged spectra and spectrograms beside the plain run, on a 2^22-line file: a
// windowed run against the plain one, the averaged spectrum (4096-sample segments) against
// the plain run, and the spectrogram page's first paint and redraws against their targets
// (1 s, 16 ms). Run with QT_QPA_PLATFORM=offscreen; the ratios are the counters.
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <unistd.h>

#include "BatchRun.h"
#include "PlotPainter.h"
#include "QtBenchMain.h"
#include "SpectralAverage.h"
#include "SpectralPages.h"

namespace {
constexpr int kLog2N = 22;
const std::string kInput = "/tmp/quavio_bench_spectral_" + std::to_string(::getpid()) + ".txt";
const std::string kTable = kInput + "_FFT.d";
const std::string kPsd = kInput + "_PSD.d";

std::vector<double>& Samples() {
    static std::vector<double> x = [] {
        std::vector<double> v(std::size_t{1} << kLog2N);
        std::mt19937 rng(3);
        std::normal_distribution<double> noise(0.0, 0.01);
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = std::sin(2 * std::numbers::pi * 1000.3 * i / 48000.0) +
                   1e-3 * std::sin(2 * std::numbers::pi * 7000.0 * i / 48000.0) + noise(rng);
        return v;
    }();
    return x;
}

void WriteInput() {
    FILE* f = std::fopen(kInput.c_str(), "w");
    for (double v : Samples())
        std::fprintf(f, "%.10g\n", v);
    std::fclose(f);
}

// One batch run of the input with the spectral options given; its time in seconds.
double RunOnce(const CSpectralOptions& spectral, bool spectrumTable) {
    CRunSettings s;
    s.SetInputFile(kInput);
    s.TickAllColumns();
    s.m_dHz = 48000.0;
    if (!spectrumTable)
        s.m_strFFT.clear();
    s.m_spectral = spectral;
    CBatchRun run;
    run.m_pLog = nullptr;
    run.m_pWarn = nullptr;
    run.FFTRun().SetThreads(CWorkerPool::DefaultThreads());
    run.Prepare(s);
    const auto t0 = std::chrono::steady_clock::now();
    run.Run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double g_plain = 0.0; // the plain run's median, for the ratios

void Report(benchmark::State& state, std::vector<double> times, double against) {
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    state.counters["median_ms"] = median * 1e3;
    if (against > 0.0)
        state.counters["ratio"] = median / against;
}

void BM_Run_Plain(benchmark::State& state) {
    std::vector<double> times;
    for (auto _ : state) {
        const double t = RunOnce({}, true);
        state.SetIterationTime(t);
        times.push_back(t);
    }
    std::sort(times.begin(), times.end());
    g_plain = times[times.size() / 2];
    Report(state, times, 0.0);
}
BENCHMARK(BM_Run_Plain)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_Run_Window(benchmark::State& state) {
    CSpectralOptions o;
    o.bWindowGiven = true;
    o.window = CWindowChoice{static_cast<WindowKind>(state.range(0)), 8.6};
    std::vector<double> times;
    for (auto _ : state) {
        const double t = RunOnce(o, true);
        state.SetIterationTime(t);
        times.push_back(t);
    }
    Report(state, times, g_plain); // target: at most 1.05
}
BENCHMARK(BM_Run_Window)
    ->Arg(static_cast<int>(WindowKind::Hann))
    ->Arg(static_cast<int>(WindowKind::BlackmanHarris))
    ->Arg(static_cast<int>(WindowKind::Kaiser))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// The averaged spectrum table of the run's samples (4096-sample segments): the stage alone,
// against the plain run (target: at most 1).
void BM_Welch_Table(benchmark::State& state) {
    CSegmentRule rule;
    rule.nSegment = 4096;
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        CWelchSpectrum welch;
        WelchSpectrum(Samples().data(), Samples().size(), 48000.0, rule, welch);
        FILE* f = std::fopen(kPsd.c_str(), "w");
        for (std::size_t k = 0; k < welch.freq.size(); ++k)
            std::fprintf(f, "%18e\t%18e\t%18e\t\n", welch.freq[k], welch.density[k],
                         welch.amplitude[k]);
        std::fclose(f);
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(t);
        times.push_back(t);
    }
    Report(state, times, g_plain);
}
BENCHMARK(BM_Welch_Table)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The whole run with the averaged spectrum table added, against the plain run.
void BM_Run_WithWelch(benchmark::State& state) {
    CSpectralOptions o;
    o.nSegment = 4096;
    o.strPsd = kPsd;
    std::vector<double> times;
    for (auto _ : state) {
        const double t = RunOnce(o, true);
        state.SetIterationTime(t);
        times.push_back(t);
    }
    Report(state, times, g_plain);
}
BENCHMARK(BM_Run_WithWelch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

std::shared_ptr<const CViewData> Run() {
    static std::shared_ptr<const CViewData> data = [] {
        auto d = std::make_shared<CViewData>();
        d->dHz = 48000.0;
        d->nN = 1 << kLog2N;
        d->series = Samples();
        return d;
    }();
    return data;
}

// The short-time spectra and the page's first paint at 1000 x 600 (target: under 1 s).
void BM_Spectrogram_FirstPaint(benchmark::State& state) {
    std::vector<double> times;
    QImage image(1000, 600, QImage::Format_RGB32);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto page = MakeSpectrogramPage(Run(), ViewSegmentRule(*Run(), {WindowKind::Hann, 0.0}));
        QPainter p(&image);
        PaintPlot(p, image.rect(), *page,
                  HomeView(*page, EAxisScale::Linear, EAxisScale::Linear));
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(t);
        times.push_back(t);
    }
    Report(state, times, 1.0);
}
BENCHMARK(BM_Spectrogram_FirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// A redraw of the page zoomed by 1, 10, 100, 1000 in time (and 1 or 10 in frequency), against
// 16 ms.
void BM_Spectrogram_Redraw(benchmark::State& state) {
    static auto page =
        MakeSpectrogramPage(Run(), ViewSegmentRule(*Run(), {WindowKind::Hann, 0.0}));
    const CPlotView home = HomeView(*page, EAxisScale::Linear, EAxisScale::Linear);
    CPlotView v = home;
    const double zoom = static_cast<double>(state.range(0));
    v.x1 = v.x0 + (home.x1 - home.x0) / zoom;
    v.y1 = v.y0 + (home.y1 - home.y0) / (zoom > 1 ? 10.0 : 1.0);
    QImage image(1000, 600, QImage::Format_RGB32);
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        QPainter p(&image);
        PaintPlot(p, image.rect(), *page, v);
        p.end();
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(t);
        times.push_back(t);
    }
    Report(state, times, 0.016);
}
BENCHMARK(BM_Spectrogram_Redraw)
    ->Arg(1)->Arg(10)->Arg(100)->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);
} // namespace

int main(int argc, char** argv) {
    const int code = RunQtBenchmarks(argc, argv, [] {
        WriteInput();
        Run();
    });
    for (const std::string& f : {kInput, kTable, kPsd})
        std::remove(f.c_str());
    return code;
}
