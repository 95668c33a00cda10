// A page of the result view: its curves, its home view, the visible range and the CSV of it.
#include "PlotPage.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdio>

CPlotCurve& CPlotPage::AddCurve(const QString& name, const std::string& csvName, QColor color,
                                const double* values, size_t count, double x0, double xStep) {
    auto curve = std::make_unique<CPlotCurve>();
    curve->strName = name;
    curve->strCsvName = csvName;
    curve->color = color;
    curve->pY = values;
    curve->nCount = count;
    curve->dX0 = x0;
    curve->dXStep = xStep;
    curves.push_back(std::move(curve));
    return *curves.back();
}

namespace {
// Pyramid and value range, once the values are in place.
void Finish(CPlotCurve& c) {
    if (!c.pY) {
        c.pY = c.owned.data();
        c.nCount = c.owned.size();
    }
    c.pyramid.Build(c.pY, c.nCount);
    c.bHasFinite = false;
    c.bHasPositive = false;
    double lo = INFINITY, hi = -INFINITY, pos = INFINITY;
    for (size_t i = 0; i < c.nCount; ++i) {
        const double v = c.pY[i];
        if (!std::isfinite(v))
            continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        if (v > 0.0)
            pos = std::min(pos, v);
    }
    c.bHasFinite = lo <= hi;
    c.bHasPositive = pos < INFINITY;
    c.dMin = c.bHasFinite ? lo : 0.0;
    c.dMax = c.bHasFinite ? hi : 0.0;
    c.dMinPositive = c.bHasPositive ? pos : 0.0;
}

double XStep(const CViewData& d) {
    return d.dHz != 0.0 ? 1.0 / d.dHz : 1.0;
}
} // namespace

std::unique_ptr<CPlotPage> MakeSpectrumPage(std::shared_ptr<const CViewData> data, ESpectrumY y) {
    auto page = std::make_unique<CPlotPage>();
    const CViewData& d = *data;
    const bool hz = d.dHz != 0.0;
    page->strXLabel = hz ? QStringLiteral("周波数 [Hz]") : QStringLiteral("ビン");
    page->strCsvX = hz ? "frequency_hz" : "bin";
    page->strYLabel = QString::fromUtf8(SpectrumYLabel(y));
    page->strTitle = ViewTitle(d);
    page->bYDbAllowed = SpectrumYIsMagnitude(y);
    page->bMagnitude = SpectrumYIsMagnitude(y);
    page->dDbFactor = SpectrumYDbFactor(y);
    const double step = hz && d.nN > 0 ? d.dHz / d.nN : 1.0;
    CPlotCurve& c = page->AddCurve(page->strYLabel, SpectrumYName(y), QColor(0, 90, 180), nullptr,
                                   0, 0.0, step);
    c.owned = SpectrumDrawValues(y, d.spectrum, d.nN);
    c.exact = [spectrum = d.spectrum.data(), y, n = d.nN](size_t i) {
        return SpectrumValue(y, spectrum[i], n);
    };
    Finish(c);
    if (d.bBandCut)
        page->vlines = {d.dCutLow, d.dCutHigh};
    page->data = std::move(data);
    return page;
}

std::unique_ptr<CPlotPage> MakeSeriesPage(std::shared_ptr<const CViewData> data) {
    auto page = std::make_unique<CPlotPage>();
    const CViewData& d = *data;
    const bool hz = d.dHz != 0.0;
    page->strXLabel = hz ? QStringLiteral("時間 [s]") : QStringLiteral("サンプル");
    page->strCsvX = hz ? "time_s" : "sample";
    page->strYLabel = QStringLiteral("x(t)");
    page->strTitle = ViewTitle(d);
    page->bYDbAllowed = false;
    page->bMagnitude = false;
    Finish(page->AddCurve(QStringLiteral("入力"), "input", QColor(0, 90, 180), d.series.data(),
                          d.series.size(), 0.0, XStep(d)));
    if (!d.reconstructed.empty())
        Finish(page->AddCurve(QStringLiteral("逆変換"), "reconstructed", QColor(220, 60, 20),
                              d.reconstructed.data(), d.reconstructed.size(), 0.0, XStep(d)));
    page->data = std::move(data);
    return page;
}

std::unique_ptr<CPlotPage> MakeAutoCorrPage(std::shared_ptr<const CViewData> data) {
    auto page = std::make_unique<CPlotPage>();
    const CViewData& d = *data;
    const bool hz = d.dHz != 0.0;
    page->strXLabel = hz ? QStringLiteral("時間差 [s]") : QStringLiteral("ラグ");
    page->strCsvX = hz ? "lag_s" : "lag";
    page->strYLabel = QStringLiteral("自己相関関数");
    page->strTitle = ViewTitle(d);
    page->bYDbAllowed = false;
    page->bMagnitude = false;
    Finish(page->AddCurve(page->strYLabel, "autocorrelation", QColor(0, 130, 60), d.autocorr.data(),
                          d.autocorr.size(), 0.0, XStep(d)));
    page->data = std::move(data);
    return page;
}

QString ViewTitle(const CViewData& d) {
    const QString file = QFileInfo(QString::fromStdString(d.strInput)).fileName();
    const QString hz = d.dHz != 0.0 ? QStringLiteral("%1 Hz").arg(d.dHz, 0, 'g', 10)
                                    : QStringLiteral("サンプリング周波数なし");
    return QStringLiteral("%1 - 列 %2 - %3 - N = %4").arg(file).arg(d.nColumn).arg(hz).arg(d.nN);
}

CPlotView HomeView(const CPlotPage& page, EAxisScale xScale, EAxisScale yScale) {
    CPlotView v;
    v.xScale = xScale == EAxisScale::Log ? EAxisScale::Log : EAxisScale::Linear;
    v.yScale = yScale == EAxisScale::Db && !page.bYDbAllowed ? EAxisScale::Log : yScale;
    if (page.curves.empty() || page.curves[0]->nCount == 0)
        return v;
    const CPlotCurve& first = *page.curves[0];
    const size_t n = first.nCount;
    const double xa = first.X(0), xb = first.X(n > 1 ? n - 1 : 0);
    if (v.xScale == EAxisScale::Log) {
        // The first sample at a positive x, to the last.
        const double x1 = first.X(n > 1 ? 1 : 0);
        v.x0 = AxisCoord(EAxisScale::Log, xa > 0.0 ? xa : x1);
        v.x1 = AxisCoord(EAxisScale::Log, xb);
        if (!std::isfinite(v.x0) || !std::isfinite(v.x1) || !(v.x1 > v.x0)) {
            v.x0 = std::isfinite(v.x1) ? v.x1 - 1.0 : 0.0;
            v.x1 = v.x0 + 1.0;
        }
    } else {
        v.x0 = xa;
        v.x1 = xb > xa ? xb : xa + 1.0;
    }
    double lo = INFINITY, hi = -INFINITY, pos = INFINITY;
    for (const auto& c : page.curves) {
        if (!c->bHasFinite)
            continue;
        lo = std::min(lo, c->dMin);
        hi = std::max(hi, c->dMax);
        if (c->bHasPositive)
            pos = std::min(pos, c->dMinPositive);
    }
    if (v.yScale == EAxisScale::Linear) {
        if (!(lo <= hi)) {
            lo = 0.0;
            hi = 1.0;
        }
        if (lo > 0.0 && page.bMagnitude)
            lo = 0.0; // magnitudes from zero
        const double span = hi > lo ? hi - lo : std::max(1.0, std::fabs(hi));
        v.y0 = lo == 0.0 ? 0.0 : lo - 0.05 * span;
        v.y1 = hi + 0.05 * span;
    } else {
        const double f = page.dDbFactor;
        if (!(pos < INFINITY)) {
            v.y0 = AxisCoord(v.yScale, 1e-3, f);
            v.y1 = AxisCoord(v.yScale, 1.0, f);
        } else {
            const double top = AxisCoord(v.yScale, hi, f);
            const double floor = std::max(AxisCoord(v.yScale, pos, f),
                                          top - (v.yScale == EAxisScale::Db ? 15.0 * f : 15.0));
            const double span = top > floor ? top - floor : (v.yScale == EAxisScale::Db ? f : 1.0);
            v.y0 = top > floor ? floor : top - span;
            v.y1 = top + 0.05 * span;
        }
    }
    return v;
}

std::pair<size_t, size_t> VisibleRange(const CPlotCurve& c, const CPlotView& view) {
    if (c.nCount == 0 || !(c.dXStep > 0.0))
        return {0, c.nCount};
    const double a = AxisValue(view.xScale, view.x0), b = AxisValue(view.xScale, view.x1);
    const double ia = std::ceil((a - c.dX0) / c.dXStep - 1e-9);
    const double ib = std::floor((b - c.dX0) / c.dXStep + 1e-9);
    const double n = static_cast<double>(c.nCount);
    size_t i0 = static_cast<size_t>(std::clamp(ia, 0.0, n));
    size_t i1 = static_cast<size_t>(std::clamp(ib + 1.0, 0.0, n));
    if (view.xScale == EAxisScale::Log)
        while (i0 < i1 && !(c.X(i0) > 0.0))
            ++i0;
    return {i0, std::max(i0, i1)};
}

size_t NearestSample(const CPlotCurve& c, double x) {
    if (c.nCount == 0)
        return 0;
    const double t = c.dXStep != 0.0 ? std::round((x - c.dX0) / c.dXStep) : 0.0;
    return static_cast<size_t>(std::clamp(t, 0.0, static_cast<double>(c.nCount - 1)));
}

std::string PlotCsv(const CPlotPage& page, const CPlotView& view) {
    std::string out = page.strCsvX;
    for (const auto& c : page.curves)
        out += "," + c->strCsvName;
    out += "\n";
    if (page.curves.empty())
        return out;
    const CPlotCurve& first = *page.curves[0];
    const auto [i0, i1] = VisibleRange(first, view);
    char buf[40];
    out.reserve(out.size() + (i1 - i0) * 24 * (1 + page.curves.size()));
    for (size_t i = i0; i < i1; ++i) {
        std::snprintf(buf, sizeof buf, "%.17g", first.X(i));
        out += buf;
        for (const auto& c : page.curves) {
            out += ',';
            if (i < c->nCount) {
                std::snprintf(buf, sizeof buf, "%.17g", c->Value(i));
                out += buf;
            }
        }
        out += '\n';
    }
    return out;
}
