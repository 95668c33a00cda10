// The result view on a 2^22-sample run: first paint of the spectrum page (the window made
// and drawn, as after a press of the button), redraw after a zoom or pan at several zoom
// levels, and the peak list; each against its target (150 ms, 16 ms, 20 ms) as a ratio.
// Run with QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <unistd.h>

#include "FourierFFTPlusHz.h"
#include "PeakFinder.h"
#include "PlotPainter.h"
#include "PlotWidget.h"
#include "QtBenchMain.h"
#include "ResultView.h"
#include "ViewWindow.h"

namespace {
constexpr int kLog2N = 22;
constexpr QSize kPlotSize(1000, 600);

// A run of 2^22 samples at 48 kHz: three tones and noise, with every copy the view gets.
std::shared_ptr<const CViewData> BigRun() {
    static std::shared_ptr<const CViewData> data = [] {
        const int n = 1 << kLog2N;
        auto d = std::make_shared<CViewData>();
        d->strInput = "/tmp/big.txt";
        d->nColumn = 2;
        d->dHz = 48000.0;
        d->nN = n;
        d->series.resize(n);
        std::mt19937 rng(1);
        std::normal_distribution<double> noise(0.0, 0.01);
        for (int i = 0; i < n; ++i) {
            const double t = i / d->dHz;
            d->series[i] = 1.0 + std::sin(2 * std::numbers::pi * 1000.3 * t) +
                           0.5 * std::sin(2 * std::numbers::pi * 5000.0 * t) + noise(rng);
        }
        CFourierFFTPlusHz fft;
        fft.Create(n);
        for (int i = 0; i < n; ++i)
            fft.m_bufIn.m_pBuff[i] = CComplexNum(d->series[i], 0.0);
        const double mean = fft.RemoveMean();
        fft.ForwardHz(d->dHz);
        d->spectrum.assign(fft.m_bufOut.m_pBuff, fft.m_bufOut.m_pBuff + n / 2 + 1);
        d->reconstructed = d->series;
        for (double& v : d->reconstructed)
            v -= mean * 1e-3;
        d->autocorr.assign(n / 2 + 1, 0.0);
        d->bBandCut = true;
        d->dCutLow = 100.0;
        d->dCutHigh = 20000.0;
        return d;
    }();
    return data;
}

void Target(benchmark::State& state, double targetMs) {
    state.counters["target_ms"] = targetMs;
    state.SetLabel("ratio to target = time / target_ms");
}

// The press: the window made (peaks, every page's curves and pyramids) and its first paint.
void BM_View_FirstPaint(benchmark::State& state) {
    const auto data = BigRun();
    for (auto _ : state) {
        auto* w = new CViewWindow(data);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1200, 700);
        const QPixmap shot = w->grab(); // lays the window out and paints the visible page
        benchmark::DoNotOptimize(shot.cacheKey());
        state.PauseTiming();
        delete w;
        state.ResumeTiming();
    }
    Target(state, 150.0);
}
BENCHMARK(BM_View_FirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The first show of the 時系列 page (two curves of 2^22 samples made then, not at the press).
void BM_View_SeriesFirstShow(benchmark::State& state) {
    const auto data = BigRun();
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<CViewWindow>(data);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1200, 700);
        benchmark::DoNotOptimize(w->grab().cacheKey());
        state.ResumeTiming();
        w->ShowPage(CViewWindow::EPage::Series);
        benchmark::DoNotOptimize(w->grab().cacheKey());
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
    Target(state, 150.0);
}
BENCHMARK(BM_View_SeriesFirstShow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// One redraw of the spectrum plot after a zoom to 1/zoom of the range about 1000 Hz, with a
// pan of a tenth of the window each time; arg 1: 0 linear axes, 1 log x and dB y.
void BM_View_Redraw(benchmark::State& state) {
    const auto data = BigRun();
    const auto page = MakeSpectrumPage(data, ESpectrumY::Amplitude);
    const bool logs = state.range(1) != 0;
    const CPlotView home = HomeView(*page, logs ? EAxisScale::Log : EAxisScale::Linear,
                                    logs ? EAxisScale::Db : EAxisScale::Linear);
    QImage image(kPlotSize, QImage::Format_RGB32);
    const double zoom = static_cast<double>(state.range(0));
    const double centre = logs ? std::log10(1000.0) : 1000.0;
    const double half = (home.x1 - home.x0) / zoom / 2.0;
    int step = 0;
    for (auto _ : state) {
        CPlotView v = home;
        const double pan = (step++ % 10) * half / 5.0;
        v.x0 = zoom == 1.0 ? home.x0 : centre - half + pan;
        v.x1 = zoom == 1.0 ? home.x1 : centre + half + pan;
        QPainter p(&image);
        PaintPlot(p, QRect(QPoint(0, 0), kPlotSize), *page, v);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    Target(state, 16.0);
}
BENCHMARK(BM_View_Redraw)
    ->ArgsProduct({{1, 10, 1000, 100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The same redraw through the window's own widget (its paint event on the backing store).
void BM_View_RedrawWidget(benchmark::State& state) {
    CPlotWidget plot;
    plot.resize(kPlotSize);
    plot.SetPage(MakeSpectrumPage(BigRun(), ESpectrumY::Amplitude), EAxisScale::Linear,
                 EAxisScale::Linear);
    const QPointF at(400, 300);
    QImage image(kPlotSize, QImage::Format_RGB32);
    int i = 0;
    for (auto _ : state) {
        plot.ZoomAt(at, (i++ % 2) ? 1.25 : 0.8);
        plot.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    Target(state, 16.0);
}
BENCHMARK(BM_View_RedrawWidget)->Unit(benchmark::kMillisecond);

// What --plot adds to a batch run of 2^20 samples: the spectrum page made and written as PNG
// (arg 0) or SVG (arg 1) in a temporary folder.
void BM_View_PlotFile(benchmark::State& state) {
    static const std::shared_ptr<const CViewData> run = [] {
        auto d = std::make_shared<CViewData>(*BigRun());
        d->nN = 1 << 20;
        d->spectrum.resize(d->nN / 2 + 1);
        d->series.clear();
        d->reconstructed.clear();
        d->autocorr.clear();
        return d;
    }();
    const QString dir = QDir::tempPath() + QStringLiteral("/quavio-bench-view-%1").arg(::getpid());
    QDir().mkpath(dir);
    const std::string path = (dir + (state.range(0) ? "/plot.svg" : "/plot.png")).toStdString();
    for (auto _ : state)
        benchmark::DoNotOptimize(RenderSpectrumFile(run, path, {}));
    QDir(dir).removeRecursively();
}
BENCHMARK(BM_View_PlotFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The readout as the pointer crosses the whole series page of 2^22 samples (about 6000 a
// pixel column, each scanned for its minimum and maximum) and the spectrum page.
void BM_View_Readout(benchmark::State& state) {
    CPlotWidget plot;
    plot.resize(kPlotSize);
    plot.SetPage(state.range(0) ? MakeSeriesPage(BigRun())
                                : MakeSpectrumPage(BigRun(), ESpectrumY::Amplitude),
                 EAxisScale::Linear, EAxisScale::Linear);
    const QRect area = PlotDataArea(plot.rect());
    int x = 0;
    for (auto _ : state) {
        const QString s = plot.ReadoutAt(QPointF(area.left() + x, area.center().y()));
        x = (x + 7) % area.width();
        benchmark::DoNotOptimize(s.size());
    }
    Target(state, 16.0);
}
BENCHMARK(BM_View_Readout)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_View_PeakList(benchmark::State& state) {
    const auto data = BigRun();
    for (auto _ : state) {
        const std::vector<CPeak> peaks = FindPeaks(data->spectrum, data->nN, data->dHz, 10);
        benchmark::DoNotOptimize(peaks.data());
    }
    Target(state, 20.0);
}
BENCHMARK(BM_View_PeakList)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    return RunQtBenchmarks(argc, argv, [] { BigRun(); });
}
