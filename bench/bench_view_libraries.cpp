// The plotting libraries that the result view could be built on, on the same task: the
// amplitude spectrum of a 2^22-sample run (2^21 + 1 bins) in a 1000 x 600 plot, first paint
// and redraw after a zoom (to a tenth of the range, then back). Compared: our own QPainter
// drawing from the min/max pyramid, Qt Charts fed with the pyramid's decimated points (two
// per pixel column, decimated again at each zoom), Qt Charts fed with every bin, and
// QCustomPlot with every bin (its own adaptive sampling). Built only when Qt Charts and
// QCustomPlot are installed (scripts/install-deps.sh --bench). QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <benchmark/benchmark.h>
#include <cmath>
#include <numbers>
#include <qcustomplot.h>
#include <random>

#include "PlotPainter.h"
#include "PlotWidget.h"
#include "QtBenchMain.h"

namespace {
// Times the first paint and the redraw after a zoom for four ways of drawing one spectrum curve.
// BigRun makes the data once, Curve builds a page over it, and each benchmark reads its case from
// range(0). Every iteration starts from a new widget with the clock paused; in the zoom case the
// full range is painted there too, so that the timed part begins with the range change. All four
// render into an image of this size.
constexpr QSize kSize(1000, 600);

// The static pointer is filled by the first call and returned by later ones, so all pages share
// one constant run and its generation is paid once.
std::shared_ptr<const CViewData> BigRun() {
    static std::shared_ptr<const CViewData> data = [] {
        const int n = 1 << 22;
        auto d = std::make_shared<CViewData>();
        d->dHz = 48000.0;
        d->nN = n;
        d->spectrum.resize(n / 2 + 1);
        // A fixed seed gives the same noise in every run.
        std::mt19937 rng(1);
        std::normal_distribution<double> noise(0.0, 10.0);
        for (auto& x : d->spectrum)
            x = CComplexNum(noise(rng), noise(rng));
        // Bin 87381 lies at 87381 * 48000 / 4194304, about 999.996 Hz. The tone's magnitude is
        // 2097152, against a spread of 10 in each part of the noise.
        d->spectrum[87381] = CComplexNum(n / 2.0, 0.0); // a one-bin tone of amplitude 1
        return d;
    }();
    return data;
}

// The page must be declared before the reference: members are initialised in that order, and c
// points into the page. A Curve is replaced as a whole through its unique_ptr, because a reference
// can't be bound again.
struct Curve {
    std::unique_ptr<CPlotPage> page = MakeSpectrumPage(BigRun(), ESpectrumY::Amplitude);
    const CPlotCurve& c = *page->curves[0];
};

// Two points (min, max) per pixel column of [x0, x1], from the pyramid.
QList<QPointF> Decimate(const CPlotCurve& c, double x0, double x1) {
    CPlotView v;
    v.x0 = x0;
    v.x1 = x1;
    const QRect area(0, 0, kSize.width(), kSize.height());
    const CAxisMap xm = PlotXMap(v, area);
    const auto [i0, i1] = VisibleRange(c, v);
    const std::vector<size_t> edges = ColumnEdges(c, xm, area, i0, i1);
    const std::vector<CMinMax> env = ColumnEnvelope(c.pyramid, edges);
    QList<QPointF> pts;
    pts.reserve(2 * env.size());
    for (size_t col = 0; col < env.size(); ++col) {
        // An empty column adds no points, and the line series joins its neighbours across the gap.
        if (env[col].IsEmpty())
            continue;
        // Both points of a column share one x, so the line runs straight up from the minimum to
        // the maximum.
        const double x = c.X(edges[col]);
        pts.append(QPointF(x, env[col].dMin));
        pts.append(QPointF(x, env[col].dMax));
    }
    return pts;
}

// The curve needs at least one sample, or nCount - 1 names none.
double Span(const CPlotCurve& c) {
    return c.X(c.nCount - 1);
}

void BM_Ours(benchmark::State& state) {
    const bool zoom = state.range(0) != 0;
    QImage image(kSize, QImage::Format_RGB32);
    for (auto _ : state) {
        state.PauseTiming();
        CPlotWidget plot;
        plot.resize(kSize);
        if (zoom) {
            plot.SetPage(MakeSpectrumPage(BigRun(), ESpectrumY::Amplitude), EAxisScale::Linear,
                         EAxisScale::Linear);
            plot.render(&image);
        }
        state.ResumeTiming();
        if (zoom) {
            CPlotView v = plot.View();
            v.x1 = v.x0 + (v.x1 - v.x0) / 10.0;
            plot.SetView(v);
        } else {
            // The page is made inside the timed part, so building its curve counts towards the
            // first paint.
            plot.SetPage(MakeSpectrumPage(BigRun(), ESpectrumY::Amplitude), EAxisScale::Linear,
                         EAxisScale::Linear);
        }
        plot.render(&image);
    }
}

void BM_QtChartsDecimated(benchmark::State& state) {
    const bool zoom = state.range(0) != 0;
    QImage image(kSize, QImage::Format_RGB32);
    for (auto _ : state) {
        state.PauseTiming();
        auto curve = std::make_unique<Curve>();
        // addSeries hands the series to the chart and the view owns the chart, so destroying the
        // view frees both.
        auto* series = new QLineSeries;
        auto* chart = new QChart;
        QChartView view(chart);
        view.resize(kSize);
        if (zoom) {
            series->replace(Decimate(curve->c, 0.0, Span(curve->c)));
            chart->addSeries(series);
            // The default axes are made from the series already in the chart, so this call has to
            // follow addSeries.
            chart->createDefaultAxes();
            // QGraphicsView has a render of its own that hides QWidget's; the cast picks the one
            // that paints a widget into an image.
            static_cast<QWidget&>(view).render(&image);
        }
        state.ResumeTiming();
        if (zoom) {
            const double x1 = Span(curve->c) / 10.0;
            // With the old points, a tenth of the range would hold only about 200 of the 2000,
            // spread over 1000 pixel columns.
            series->replace(Decimate(curve->c, 0.0, x1));
            chart->axes(Qt::Horizontal).front()->setRange(0.0, x1);
        } else {
            curve = std::make_unique<Curve>(); // the pyramid is part of the first paint
            series->replace(Decimate(curve->c, 0.0, Span(curve->c)));
            chart->addSeries(series);
            chart->createDefaultAxes();
        }
        static_cast<QWidget&>(view).render(&image);
    }
}

void BM_QtChartsEveryBin(benchmark::State& state) {
    const bool zoom = state.range(0) != 0;
    QImage image(kSize, QImage::Format_RGB32);
    Curve curve;
    QList<QPointF> all;
    // The points are converted once, before the loop, so the conversion is not timed.
    all.reserve(static_cast<qsizetype>(curve.c.nCount));
    for (size_t i = 0; i < curve.c.nCount; ++i)
        all.append(QPointF(curve.c.X(i), curve.c.pY[i]));
    for (auto _ : state) {
        state.PauseTiming();
        auto* series = new QLineSeries;
        auto* chart = new QChart;
        QChartView view(chart);
        view.resize(kSize);
        if (zoom) {
            series->replace(all);
            chart->addSeries(series);
            chart->createDefaultAxes();
            static_cast<QWidget&>(view).render(&image);
        }
        state.ResumeTiming();
        if (zoom) {
            chart->axes(Qt::Horizontal).front()->setRange(0.0, Span(curve.c) / 10.0);
        } else {
            series->replace(all);
            chart->addSeries(series);
            chart->createDefaultAxes();
        }
        static_cast<QWidget&>(view).render(&image);
    }
}

void BM_QCustomPlotEveryBin(benchmark::State& state) {
    const bool zoom = state.range(0) != 0;
    QImage image(kSize, QImage::Format_RGB32);
    Curve curve;
    QVector<double> keys(static_cast<qsizetype>(curve.c.nCount)),
        values(static_cast<qsizetype>(curve.c.nCount));
    for (size_t i = 0; i < curve.c.nCount; ++i) {
        keys[static_cast<qsizetype>(i)] = curve.c.X(i);
        values[static_cast<qsizetype>(i)] = curve.c.pY[i];
    }
    for (auto _ : state) {
        state.PauseTiming();
        QCustomPlot plot;
        plot.resize(kSize);
        QCPGraph* graph = plot.addGraph();
        if (zoom) {
            // The last argument promises ascending keys and spares a sort; the keys follow the bin
            // index.
            graph->setData(keys, values, true);
            graph->rescaleAxes();
            plot.replot();
            plot.render(&image);
        }
        state.ResumeTiming();
        if (zoom) {
            plot.xAxis->setRange(0.0, Span(curve.c) / 10.0);
        } else {
            graph->setData(keys, values, true);
            graph->rescaleAxes();
        }
        // The new range or data is not drawn until replot fills the plot's paint buffers, which
        // render then puts into the image.
        plot.replot();
        plot.render(&image);
    }
}

void Args(benchmark::internal::Benchmark* b) {
    // The count of five is fixed, so the library does not choose one by elapsed time. Argument 0
    // is the first paint, 1 the zoom.
    b->ArgName("zoom")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
}
BENCHMARK(BM_Ours)->Apply(Args);
BENCHMARK(BM_QtChartsDecimated)->Apply(Args);
BENCHMARK(BM_QtChartsEveryBin)->Apply(Args);
BENCHMARK(BM_QCustomPlotEveryBin)->Apply(Args);
} // namespace

int main(int argc, char** argv) {
    return RunQtBenchmarks(argc, argv, [] { BigRun(); });
}
