// The averaged spectrum and spectrogram pages, and the spectrogram's colours.
#include "SpectralPages.h"

#include <QCoreApplication>
#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>

#include "PeakFinder.h"

namespace {
// The page's title: the run's, with the segments' rule.
QString SegmentTitle(const CViewData& d, const CSegmentRule& rule, std::size_t segments) {
    return ViewTitle(d) + QCoreApplication::translate(
                              "CPlotPage", " - %1 samples × %2 segments (%3, %4 % overlap)")
                              .arg(rule.nSegment)
                              .arg(static_cast<qulonglong>(segments))
                              .arg(QString::fromStdString(WindowName(rule.window)))
                              .arg(rule.dOverlap);
}

// The frequency axis of both pages: in Hz, or in cycles a sample without a sampling frequency.
QString FrequencyLabel(bool hz) {
    return hz ? QCoreApplication::translate("CPlotPage", "Frequency [Hz]")
              : QCoreApplication::translate("CPlotPage", "Frequency [1/sample]");
}
} // namespace

CSegmentRule ViewSegmentRule(const CViewData& data, const CWindowChoice& window, int segment) {
    CSegmentRule rule;
    rule.nSegment = segment > 0 ? segment : DefaultSpectrogramSegment(data.series.size());
    rule.dOverlap = 50.0;
    rule.window = window;
    return rule;
}

std::unique_ptr<CPlotPage> MakeAveragePage(std::shared_ptr<const CViewData> data,
                                           const CSegmentRule& rule) {
    const CViewData& d = *data;
    CWelchSpectrum welch;
    if (!WelchSpectrum(d.series.data(), static_cast<std::size_t>(d.Samples()), d.dHz, rule, welch))
        return nullptr;
    auto page = std::make_unique<CPlotPage>();
    const bool hz = d.dHz != 0.0;
    page->strXLabel = FrequencyLabel(hz);
    page->strCsvX = hz ? "frequency_hz" : "frequency";
    page->strYLabel =
        hz ? QCoreApplication::translate("CPlotPage", "Power spectral density [units²/Hz]")
           : QCoreApplication::translate("CPlotPage", "Power spectral density");
    page->strTitle = SegmentTitle(d, rule, welch.nSegments);
    page->dDbFactor = 10.0;
    CPlotCurve& c = page->AddCurve(page->strYLabel, "density", QColor(120, 40, 160), nullptr, 0,
                                   0.0, welch.freq.size() > 1 ? welch.freq[1] : 1.0);
    c.owned = std::move(welch.density);
    // Finish: pyramid and range, as every page's curve has them.
    c.pY = c.owned.data();
    c.nCount = c.owned.size();
    c.pyramid.Build(c.pY, c.nCount);
    double lo = INFINITY, hi = -INFINITY, pos = INFINITY;
    for (double v : c.owned) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        if (v > 0.0)
            pos = std::min(pos, v);
    }
    c.dMin = lo, c.dMax = hi;
    c.bHasFinite = hi >= lo;
    c.bHasPositive = pos < INFINITY;
    c.dMinPositive = c.dLowPercentile = c.bHasPositive ? pos : 0.0;
    // The peaks that stand out, as the spectrum page finds them, marked with their frequency.
    std::vector<int> maxima = ProminentMaxima(c.pY, c.nCount, 20.0, 180.0);
    std::stable_sort(maxima.begin(), maxima.end(),
                     [&](int a, int b) { return c.pY[a] > c.pY[b]; });
    if (maxima.size() > 10)
        maxima.resize(10);
    for (int k : maxima)
        page->marks.push_back({c.X(static_cast<size_t>(k)), c.pY[k],
                               QString::number(c.X(static_cast<size_t>(k)), 'g', 6)});
    page->data = std::move(data);
    return page;
}

std::unique_ptr<CPlotPage> MakeSpectrogramPage(std::shared_ptr<const CViewData> data,
                                               const CSegmentRule& rule) {
    const CViewData& d = *data;
    auto gram = std::make_shared<CSpectrogram>();
    if (!ComputeSpectrogram(d.series.data(), static_cast<std::size_t>(d.Samples()), d.dHz, rule,
                            *gram))
        return nullptr;
    auto page = std::make_unique<CPlotPage>();
    const bool hz = d.dHz != 0.0;
    page->strXLabel = hz ? QCoreApplication::translate("CPlotPage", "Time [s]")
                         : QCoreApplication::translate("CPlotPage", "Sample");
    page->strCsvX = hz ? "time_s" : "sample";
    page->strYLabel = FrequencyLabel(hz);
    page->strCsvY = hz ? "frequency_hz" : "frequency";
    page->strTitle = SegmentTitle(d, rule, gram->nSegments);
    page->bYDbAllowed = false;
    float top = 0.0f;
    for (float v : gram->density)
        top = std::max(top, v);
    page->dHeatTopDb = top > 0.0f ? std::ceil(10.0 * std::log10(top)) : 0.0;
    // Levels of pairs merged, down to a few hundred rows.
    const CSpectrogram* below = gram.get();
    while (below->nSegments > 256) {
        auto level = std::make_shared<CSpectrogram>(*below);
        level->nSegments = (below->nSegments + 1) / 2;
        level->nStep = below->nStep * 2;
        const std::size_t bins = static_cast<std::size_t>(below->nBins);
        level->density.assign(level->nSegments * bins, 0.0f);
        for (std::size_t r = 0; r < level->nSegments; ++r) {
            const float* a = below->density.data() + 2 * r * bins;
            const float* b = 2 * r + 1 < below->nSegments ? a + bins : a;
            float* out = level->density.data() + r * bins;
            for (std::size_t k = 0; k < bins; ++k)
                out[k] = std::max(a[k], b[k]);
        }
        page->heatLevels.push_back(level);
        below = level.get();
    }
    page->heat = std::move(gram);
    page->data = std::move(data);
    return page;
}

QRgb HeatColour(double level) {
    // Dark blue through purple, red and orange to light yellow (perceptually rising).
    static const int stops[][3] = {{0, 0, 40},     {60, 15, 130}, {150, 30, 120},
                                   {225, 75, 60}, {250, 165, 30}, {255, 250, 180}};
    constexpr int last = 5;
    const double t = std::clamp(level, 0.0, 1.0) * last;
    const int i = std::min(static_cast<int>(t), last - 1);
    const double f = t - i;
    auto mix = [&](int c) {
        return static_cast<int>(std::lround(stops[i][c] + (stops[i + 1][c] - stops[i][c]) * f));
    };
    return qRgb(mix(0), mix(1), mix(2));
}

namespace {
// The cells [first, last) of an axis of count cells at c0 + i * step (centres) that a pixel
// spanning values [a, b) covers: at least the one nearest its middle.
std::pair<std::size_t, std::size_t> Cells(double a, double b, double c0, double step,
                                          std::size_t count) {
    if (b < a)
        std::swap(a, b);
    const double lo = std::ceil((a - c0) / step - 0.5), hi = std::ceil((b - c0) / step - 0.5);
    double first = std::max(0.0, lo), end = std::min(static_cast<double>(count), hi);
    if (!(end > first)) {
        const double mid = std::round(((a + b) / 2.0 - c0) / step);
        if (mid < 0.0 || mid >= static_cast<double>(count))
            return {0, 0};
        first = mid, end = mid + 1.0;
    }
    return {static_cast<std::size_t>(first), static_cast<std::size_t>(end)};
}
} // namespace

void PaintHeat(QPainter& p, const QRect& area, const CPlotPage& page, const CAxisMap& xm,
               const CAxisMap& ym) {
    if (!page.heat || area.width() < 2 || area.height() < 2)
        return;
    const int w = area.width(), h = area.height();
    // The level whose merged rows are at most half a pixel column each: no maximum is lost,
    // and a column reads a few rows rather than thousands.
    const CSpectrogram* level = page.heat.get();
    const double dt0 = level->nSegments > 1 ? level->Time(1) - level->Time(0) : 1.0;
    const double perColumn =
        std::fabs(xm.PixelToValue(area.left() + w) - xm.PixelToValue(area.left())) / dt0 / w;
    double merged = 1.0;
    for (const auto& l : page.heatLevels) {
        if (merged * 4.0 > perColumn)
            break;
        level = l.get();
        merged *= 2.0;
    }
    const CSpectrogram& g = *level;
    // A merged row's centre: that of its first segment plus half the merged span.
    const double dt = dt0 * merged, t0 = page.heat->Time(0) + dt0 * (merged - 1.0) / 2.0;
    const double f0 = 0.0, df = g.Freq(1);
    // The pixel rows' bins, then per pixel column the largest density of each bin over the
    // column's segments, then per row the largest over its bins.
    std::vector<std::pair<std::size_t, std::size_t>> rows(static_cast<std::size_t>(h));
    std::size_t k0 = static_cast<std::size_t>(g.nBins), k1 = 0;
    for (int y = 0; y < h; ++y) {
        const double a = ym.PixelToValue(area.top() + y + 1.0), b = ym.PixelToValue(area.top() + y);
        rows[y] = Cells(a, b, f0, df, static_cast<std::size_t>(g.nBins));
        if (rows[y].second > rows[y].first) {
            k0 = std::min(k0, rows[y].first);
            k1 = std::max(k1, rows[y].second);
        }
    }
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 40));
    std::vector<float> column(static_cast<std::size_t>(g.nBins), 0.0f);
    const double top = page.dHeatTopDb, depth = page.dHeatDepthDb;
    std::vector<QRgb> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[i] = HeatColour(i / 255.0);
    // The densities where the colour steps up: a level is the count of them at or below the
    // value (no logarithm per pixel).
    std::array<float, 255> steps{};
    for (int i = 0; i < 255; ++i)
        steps[static_cast<std::size_t>(i)] = static_cast<float>(
            std::pow(10.0, (top - depth + depth * (i + 0.5) / 255.0) / 10.0));
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (int x = 0; x < w && k1 > k0; ++x) {
        const auto [s0, s1] = Cells(xm.PixelToValue(area.left() + x),
                                    xm.PixelToValue(area.left() + x + 1.0), t0, dt, g.nSegments);
        if (s1 <= s0)
            continue;
        std::fill(column.begin() + static_cast<std::ptrdiff_t>(k0),
                  column.begin() + static_cast<std::ptrdiff_t>(k1), 0.0f);
        for (std::size_t s = s0; s < s1; ++s) {
            const float* row = g.density.data() + s * static_cast<std::size_t>(g.nBins);
            for (std::size_t k = k0; k < k1; ++k)
                column[k] = std::max(column[k], row[k]);
        }
        for (int y = 0; y < h; ++y) {
            const auto [a, b] = rows[y];
            if (b <= a)
                continue;
            float v = 0.0f;
            for (std::size_t k = a; k < b; ++k)
                v = std::max(v, column[k]);
            const auto level = std::upper_bound(steps.begin(), steps.end(), v) - steps.begin();
            reinterpret_cast<QRgb*>(bits + y * stride)[x] = palette[static_cast<std::size_t>(level)];
        }
    }
    p.drawImage(area.topLeft(), image);
    // The colour bar at the right edge inside the frame, with its top and bottom in dB.
    const QRect bar(area.right() - 22, area.top() + 24, 12, std::max(40, h / 3));
    for (int y = 0; y < bar.height(); ++y)
        p.fillRect(QRect(bar.left(), bar.top() + y, bar.width(), 1),
                   QColor(HeatColour(1.0 - static_cast<double>(y) / (bar.height() - 1))));
    p.setPen(QColor(255, 255, 255));
    p.drawRect(bar.adjusted(0, 0, -1, -1));
    const QFontMetrics fm = p.fontMetrics();
    const QString hi = QStringLiteral("%1 dB").arg(top, 0, 'f', 0);
    const QString lo = QStringLiteral("%1 dB").arg(top - depth, 0, 'f', 0);
    p.drawText(QPoint(bar.right() - fm.horizontalAdvance(hi), bar.top() - 4), hi);
    p.drawText(QPoint(bar.right() - fm.horizontalAdvance(lo), bar.bottom() + fm.ascent() + 2), lo);
}

QString HeatReadout(const CPlotPage& page, double x, double y) {
    if (!page.heat || page.heat->nSegments == 0)
        return {};
    const CSpectrogram& g = *page.heat;
    const double dt = g.nSegments > 1 ? g.Time(1) - g.Time(0) : 1.0;
    const double s = std::round((x - g.Time(0)) / dt), k = std::round(y / g.Freq(1));
    if (s < 0 || s >= static_cast<double>(g.nSegments) || k < 0 || k >= g.nBins)
        return {};
    const float v = g.At(static_cast<std::size_t>(s), static_cast<int>(k));
    return QStringLiteral("%1 = %2   %3 = %4   %5 = %6 (%7 dB)")
        .arg(page.strXLabel)
        .arg(g.Time(static_cast<std::size_t>(s)), 0, 'g', 8)
        .arg(page.strYLabel)
        .arg(g.Freq(static_cast<int>(k)), 0, 'g', 8)
        .arg(QCoreApplication::translate("CPlotPage", "Density"))
        .arg(static_cast<double>(v), 0, 'g', 6)
        .arg(v > 0.0f ? 10.0 * std::log10(v) : -INFINITY, 0, 'f', 1);
}
