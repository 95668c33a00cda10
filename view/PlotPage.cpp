// A page of the result view: its curves, its home view, the visible range and the CSV of it.
#include "PlotPage.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

// Turns a run's arrays into pages of curves and works out the windows they are seen through. A
// page maker sets the axis texts, calls AddCurve, which only records the pointer, count and grid,
// and then Finish, which builds the pyramid and the value range; Finish must therefore run once
// the values are final and before a view is computed. HomeView is the reference that FitVisibleY
// and BoundView work against, and VisibleRange turns a view's x window into sample indices for
// fitting and for the CSV. Curves may point into the run's own arrays, so the page has to keep
// that run's data.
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
    // A null pY marks a curve whose values lie in owned. The pointer is taken only here because
    // filling owned moves its storage; from now on owned must not be resized.
    if (!c.pY) {
        c.pY = c.owned.data();
        c.nCount = c.owned.size();
    }
    c.pyramid.Build(c.pY, c.nCount);
    c.bHasFinite = false;
    c.bHasPositive = false;
    // The bounds start crossed, so lo <= hi holds afterwards only if at least one finite value was
    // seen.
    double lo = INFINITY, hi = -INFINITY, pos = INFINITY;
    size_t gaps = 0;
    for (size_t i = 0; i < c.nCount; ++i) {
        const double v = c.pY[i];
        // Only NaN counts as a gap. Infinities are left out of the range below but do not make a
        // curve sparse.
        gaps += std::isnan(v) ? 1 : 0;
        if (!std::isfinite(v))
            continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        if (v > 0.0)
            pos = std::min(pos, v);
    }
    c.bHasFinite = lo <= hi;
    // More than half must be gaps: of 100 values 51 NaNs make the curve sparse, 50 do not.
    c.bSparse = gaps > c.nCount / 2;
    c.bHasPositive = pos < INFINITY;
    c.dMin = c.bHasFinite ? lo : 0.0;
    c.dMax = c.bHasFinite ? hi : 0.0;
    c.dMinPositive = c.bHasPositive ? pos : 0.0;
    // The 1st percentile of the positive values, from at most 65536 evenly spread samples.
    std::vector<double> sample;
    // At least 1, so that a short curve uses all its values. The division rounds down: 1000000
    // values give a stride of 15.
    const size_t stride = std::max<size_t>(1, c.nCount / 65536);
    for (size_t i = 0; i < c.nCount; i += stride)
        if (c.pY[i] > 0.0 && std::isfinite(c.pY[i]))
            sample.push_back(c.pY[i]);
    // Stands when no sampled value is positive, even if one between the strides is.
    c.dLowPercentile = c.dMinPositive;
    if (!sample.empty()) {
        // With 1000 positive samples this is index 10, the eleventh smallest; with fewer than 100
        // it is index 0, the smallest. nth_element reorders the copy only, never the curve.
        auto at = sample.begin() + static_cast<std::ptrdiff_t>(sample.size() / 100);
        std::nth_element(sample.begin(), at, sample.end());
        c.dLowPercentile = *at;
    }
}

// The x distance of two samples: 1/1024 s at 1024 Hz, or 1 when there is no sampling frequency and
// x counts samples.
double XStep(const CViewData& d) {
    return d.dHz != 0.0 ? 1.0 / d.dHz : 1.0;
}
} // namespace

// Fills owned with the drawn values, scales them, blanks weak phases and only then calls Finish.
// The same unit goes into the drawn values and into exact, so that the plot and the CSV stay on
// one scale.
std::unique_ptr<CPlotPage> MakeSpectrumPage(std::shared_ptr<const CViewData> data, ESpectrumY y,
                                            bool phaseDegrees) {
    auto page = std::make_unique<CPlotPage>();
    const CViewData& d = *data;
    const bool hz = d.dHz != 0.0;
    const bool phase = y == ESpectrumY::Phase;
    const bool degrees = phase && phaseDegrees;
    page->strXLabel = hz ? QCoreApplication::translate("CPlotPage", "Frequency [Hz]")
                         : QCoreApplication::translate("CPlotPage", "Bin");
    page->strCsvX = hz ? "frequency_hz" : "bin";
    page->strYLabel = QCoreApplication::translate("SpectrumQuantity", SpectrumYLabel(y));
    if (phase)
        page->strYLabel += degrees ? QStringLiteral(" [°]") : QStringLiteral(" [rad]");
    page->strTitle = ViewTitle(d);
    page->bYDbAllowed = SpectrumYIsMagnitude(y);
    page->bMagnitude = SpectrumYIsMagnitude(y);
    page->dDbFactor = SpectrumYDbFactor(y);
    // The bin spacing: 1024 Hz over nN = 4096 gives 0.25 Hz. Without a frequency, or with nN at 0,
    // bins are 1 apart.
    const double step = hz && d.nN > 0 ? d.dHz / d.nN : 1.0;
    // Null values announce that owned will be filled next; Finish then points the curve at it.
    CPlotCurve& c = page->AddCurve(page->strYLabel, degrees ? "phase_deg" : SpectrumYName(y),
                                   QColor(0, 90, 180), nullptr, 0, 0.0, step);
    c.owned = SpectrumDrawValues(y, d.spectrum, d.nN);
    // Through a window or padded: the amplitude over the window's sum, not N.
    double unit = degrees ? 180.0 / std::numbers::pi : 1.0;
    if (y == ESpectrumY::Amplitude && d.AmplitudeDivisor() != d.nN) {
        // Replaces the division by N with one by the divisor: with nN = 4096 and a divisor of 2048
        // the amplitudes double.
        unit = d.nN / d.AmplitudeDivisor();
        for (double& v : c.owned)
            v *= unit;
    }
    // Holds a bare pointer into the spectrum, valid as long as the run's data is kept with the
    // curve. It knows nothing of the phase gaps made below, so Value gives a number where pY has
    // NaN.
    c.exact = [spectrum = d.spectrum.data(), y, n = d.nN, unit](size_t i) {
        return SpectrumValue(y, spectrum[i], n) * unit;
    };
    if (phase) {
        // A bin far below the largest has only round-off for a phase: drawn as a gap.
        double top = 0.0;
        for (const CComplexNum& x : d.spectrum)
            top = std::max(top, x.Norm());
        // The fraction enters squared because squared magnitudes are compared: 1e-6 of the largest
        // magnitude is 1e-12 here. If the whole spectrum is zero, each bin becomes a gap.
        const double floor = top * kPhaseFloor * kPhaseFloor;
        for (size_t i = 0; i < c.owned.size(); ++i)
            c.owned[i] = d.spectrum[i].Norm() > floor && top > 0.0 ? c.owned[i] * unit : NAN;
    }
    // After the scaling and the gaps, since the pyramid, the range and bSparse are taken from the
    // values as they are now.
    Finish(c);
    if (d.bBandCut) {
        page->vlines = {d.dCutLow, d.dCutHigh};
        page->strVlineName = QCoreApplication::translate("CPlotPage", "Band cut");
    }
    // Moving the shared pointer leaves the object where it is, so d and the pointers taken from it
    // stay valid; data itself is empty afterwards.
    page->data = std::move(data);
    return page;
}

// The curves point straight into the run's vectors without a copy, so Finish can follow AddCurve
// at once. Both start at 0 with the same step, which lets one CSV row hold sample i of each.
std::unique_ptr<CPlotPage> MakeSeriesPage(std::shared_ptr<const CViewData> data) {
    auto page = std::make_unique<CPlotPage>();
    const CViewData& d = *data;
    const bool hz = d.dHz != 0.0;
    page->strXLabel = hz ? QCoreApplication::translate("CPlotPage", "Time [s]")
                         : QCoreApplication::translate("CPlotPage", "Sample");
    page->strCsvX = hz ? "time_s" : "sample";
    page->strYLabel = QStringLiteral("x(t)");
    page->strTitle = ViewTitle(d);
    page->bYDbAllowed = false;
    page->bMagnitude = false;
    Finish(page->AddCurve(QCoreApplication::translate("CPlotPage", "Input"), "input",
                          QColor(0, 90, 180), d.series.data(), d.series.size(), 0.0, XStep(d)));
    if (!d.reconstructed.empty())
        Finish(page->AddCurve(QCoreApplication::translate("CPlotPage", "Inverse transform"),
                              "reconstructed", QColor(220, 60, 20), d.reconstructed.data(),
                              d.reconstructed.size(), 0.0, XStep(d)));
    page->data = std::move(data);
    return page;
}

// Lag i lies at i steps of the series, starting from lag 0, and the values are used in place.
std::unique_ptr<CPlotPage> MakeAutoCorrPage(std::shared_ptr<const CViewData> data) {
    auto page = std::make_unique<CPlotPage>();
    const CViewData& d = *data;
    const bool hz = d.dHz != 0.0;
    page->strXLabel = hz ? QCoreApplication::translate("CPlotPage", "Lag [s]")
                         : QCoreApplication::translate("CPlotPage", "Lag");
    page->strCsvX = hz ? "lag_s" : "lag";
    page->strYLabel = QCoreApplication::translate("CPlotPage", "Autocorrelation");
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
    const QString hz = d.dHz != 0.0
                           ? QStringLiteral("%1 Hz").arg(d.dHz, 0, 'g', 10)
                           : QCoreApplication::translate("CPlotPage", "no sampling frequency");
    QString title = QCoreApplication::translate("CPlotPage", "%1 - column %2 - %3 - N = %4")
                        .arg(file)
                        .arg(d.nColumn)
                        .arg(hz)
                        .arg(d.nN);
    // Padded with zeros: the samples the series has, L.
    if (d.Samples() < d.nN)
        title += QStringLiteral(" (L = %1)").arg(d.Samples());
    return title;
}

namespace {
// The y window over values lo ... hi (pos: the smallest positive one to show, 0 for none).
void FitY(const CPlotPage& page, CPlotView& v, double lo, double hi, double pos) {
    if (v.yScale == EAxisScale::Linear) {
        // Also reached with the crossed bounds of a page without finite values, which then shows 0
        // to 1.05.
        if (!(lo <= hi)) {
            lo = 0.0;
            hi = 1.0;
        }
        if (lo > 0.0 && page.bMagnitude)
            lo = 0.0; // magnitudes from zero
        // A flat curve has no span of its own and borrows its size, at least 1: a constant 5 on a
        // signed page gets the window 4.75 to 5.25.
        const double span = hi > lo ? hi - lo : std::max(1.0, std::fabs(hi));
        // No margin below a floor of exactly 0, so the axis stands on zero: 0 to 10 gives 0 to
        // 10.5, while -2 to 10 gives -2.6 to 10.6.
        v.y0 = lo == 0.0 ? 0.0 : lo - 0.05 * span;
        v.y1 = hi + 0.05 * span;
        return;
    }
    const double f = page.dDbFactor;
    // The useful depth of a log or dB axis: 120 dB below the largest value.
    const double depth = kHomeDepthDb * (v.yScale == EAxisScale::Db ? 1.0 : 1.0 / f);
    // Nothing positive has a logarithm, so a fixed window from 1e-3 to 1 stands in.
    if (!(pos > 0.0) || !(hi > 0.0)) {
        v.y0 = AxisCoord(v.yScale, 1e-3, f);
        v.y1 = AxisCoord(v.yScale, 1.0, f);
        return;
    }
    const double top = AxisCoord(v.yScale, hi, f);
    // The higher of the two floors wins. In dB at factor 20, hi = 1 and pos = 1e-9 give 0 and
    // -180, so the floor is -120 and the top with its margin 6.
    const double floor = std::max(AxisCoord(v.yScale, pos, f), top - depth);
    // If the values to show are all equal the span would be zero; one decade below the top is
    // used, which is f in dB and 1 on a log axis.
    const double span = top > floor ? top - floor : (v.yScale == EAxisScale::Db ? f : 1.0);
    v.y0 = top > floor ? floor : top - span;
    v.y1 = top + 0.05 * span;
}
} // namespace

CPlotView HomeView(const CPlotPage& page, EAxisScale xScale, EAxisScale yScale) {
    CPlotView v;
    // The x axis knows only linear and log; a dB request for it falls back to linear.
    v.xScale = xScale == EAxisScale::Log ? EAxisScale::Log : EAxisScale::Linear;
    v.yScale = yScale == EAxisScale::Db && !page.bYDbAllowed ? EAxisScale::Log : yScale;
    if (page.heat && page.heat->nSegments > 0) {
        // The spectrogram: its segments' spans across, bin 0 (or 1 on a log axis) to the top.
        const CSpectrogram& g = *page.heat;
        const double dt = g.nSegments > 1 ? g.Time(1) - g.Time(0) : 1.0;
        // Half a segment step before the first time, but never below half that time, so a log axis
        // gets a positive start: Time(0) = 0.5 with dt = 2 starts at 0.25, not -0.5.
        v.x0 = AxisCoord(v.xScale, std::max(g.Time(0) - dt / 2, g.Time(0) / 2));
        v.x1 = AxisCoord(v.xScale, g.Time(g.nSegments - 1) + dt / 2);
        v.y0 = AxisCoord(v.yScale, v.yScale == EAxisScale::Linear ? 0.0 : g.Freq(1));
        v.y1 = AxisCoord(v.yScale, g.Freq(g.nBins - 1));
        return v;
    }
    // Without samples the default window 0 to 1 stays on both axes.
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
        // Catches a lone usable sample and ends without a logarithm. Samples at 0 and 1 put both
        // ends at coordinate 0, so the window becomes the decade -1 to 0, ending at the last
        // sample.
        if (!std::isfinite(v.x0) || !std::isfinite(v.x1) || !(v.x1 > v.x0)) {
            v.x0 = std::isfinite(v.x1) ? v.x1 - 1.0 : 0.0;
            v.x1 = v.x0 + 1.0;
        }
    } else {
        v.x0 = xa;
        // A single sample gets a window one unit wide, as a zero width could not be mapped to
        // pixels.
        v.x1 = xb > xa ? xb : xa + 1.0;
    }
    double lo = INFINITY, hi = -INFINITY, pos = INFINITY;
    for (const auto& c : page.curves) {
        if (!c->bHasFinite)
            continue;
        lo = std::min(lo, c->dMin);
        hi = std::max(hi, c->dMax);
        // The 1st percentile, so that a few round-off bins do not stretch the axis down.
        if (c->bHasPositive)
            pos = std::min(pos, c->dLowPercentile);
    }
    FitY(page, v, lo, hi, pos < INFINITY ? pos : 0.0);
    return v;
}

CPlotView FitVisibleY(const CPlotPage& page, const CPlotView& view) {
    CPlotView v = view;
    // Returned unchanged because y is a frequency here, not a value of the curves.
    if (page.heat)
        return v; // frequency up: nothing to fit
    double lo = INFINITY, hi = -INFINITY;
    for (const auto& c : page.curves) {
        // Each curve is asked for its own range, since an overlay may lie on another grid. The
        // pyramid then gives the extremes of those indices.
        const auto [i0, i1] = VisibleRange(*c, view);
        const CMinMax m = c->pyramid.Range(i0, i1);
        if (m.IsEmpty())
            continue;
        lo = std::min(lo, m.dMin);
        hi = std::max(hi, m.dMax);
    }
    // With only gaps or no sample in the window, the old y window is kept.
    if (!(lo <= hi))
        return v;
    const CPlotView home = HomeView(page, view.xScale, view.yScale);
    // Log and dB axes keep the home view's floor unless the visible values lie above it.
    const double pos = lo > 0.0 ? lo : AxisValue(home.yScale, home.y0, page.dDbFactor);
    FitY(page, v, lo, hi, pos);
    return v;
}

CPlotView BoundView(const CPlotPage& page, const CPlotView& view) {
    const CPlotView home = HomeView(page, view.xScale, view.yScale);
    CPlotView v = view;
    // Each axis within its home window widened by a quarter of its span on either side, and
    // never narrower than a millionth of it (or, on a linear x axis, a tenth of a sample).
    auto bound = [](double& a, double& b, double h0, double h1, double narrowest) {
        const double span = h1 - h0;
        const double lo = h0 - 0.25 * span, hi = h1 + 0.25 * span;
        // Also true for a reversed window, where b - a is negative; it is reopened around its
        // middle.
        if (!(b - a >= narrowest)) {
            const double mid = (a + b) / 2.0;
            a = mid - narrowest / 2.0;
            b = mid + narrowest / 2.0;
        }
        // The width is settled before the position, so the shifts below keep the zoom and cannot
        // push the other end out. With home 0 to 100 the limits are -25 to 125, and a view of -40
        // to 20 becomes -25 to 35.
        if (b - a > hi - lo) {
            a = lo;
            b = hi;
        } else if (a < lo) {
            b += lo - a;
            a = lo;
        } else if (b > hi) {
            a -= b - hi;
            b = hi;
        }
    };
    double narrowX = 1e-6 * (home.x1 - home.x0);
    // Only on a linear axis does a sample have a fixed width in coordinates: a step of 0.25 Hz
    // allows a window down to 0.025 Hz.
    if (view.xScale == EAxisScale::Linear && !page.curves.empty())
        narrowX = std::max(narrowX, 0.1 * std::fabs(page.curves[0]->dXStep));
    bound(v.x0, v.x1, home.x0, home.x1, narrowX);
    bound(v.y0, v.y1, home.y0, home.y1, 1e-6 * (home.y1 - home.y0));
    return v;
}

std::pair<size_t, size_t> VisibleRange(const CPlotCurve& c, const CPlotView& view) {
    // Without a positive step the window cannot be turned into indices, so the whole curve counts
    // as visible.
    if (c.nCount == 0 || !(c.dXStep > 0.0))
        return {0, c.nCount};
    const double a = AxisValue(view.xScale, view.x0), b = AxisValue(view.xScale, view.x1);
    // The small tolerance keeps a sample lying exactly on the window's edge when the division
    // lands just beside the whole number. With step 0.25 from 0, the window 1 to 2 gives indices 4
    // and 8, hence the range 4 to 9.
    const double ia = std::ceil((a - c.dX0) / c.dXStep - 1e-9);
    const double ib = std::floor((b - c.dX0) / c.dXStep + 1e-9);
    const double n = static_cast<double>(c.nCount);
    // Clamped while still a double: converting a negative or too large double to size_t is
    // undefined.
    size_t i0 = static_cast<size_t>(std::clamp(ia, 0.0, n));
    size_t i1 = static_cast<size_t>(std::clamp(ib + 1.0, 0.0, n));
    // Samples at x = 0 or below have no place on a log axis, so the range starts after them.
    if (view.xScale == EAxisScale::Log)
        while (i0 < i1 && !(c.X(i0) > 0.0))
            ++i0;
    // Keeps the second index from falling below the first; callers subtract them as unsigned
    // numbers.
    return {i0, std::max(i0, i1)};
}

// Positions beyond either end give the first or last sample. An empty curve also gives 0, which is
// no valid index there, so the count must be checked before reading.
size_t NearestSample(const CPlotCurve& c, double x) {
    if (c.nCount == 0)
        return 0;
    const double t = c.dXStep != 0.0 ? std::round((x - c.dX0) / c.dXStep) : 0.0;
    return static_cast<size_t>(std::clamp(t, 0.0, static_cast<double>(c.nCount - 1)));
}

// The first curve's visible range sets the rows and the other columns are read at the same index,
// which requires the common grid. Overlays have their own grid and are skipped in both header and
// rows.
std::string PlotCsv(const CPlotPage& page, const CPlotView& view) {
    std::string out = page.strCsvX;
    for (const auto& c : page.curves)
        if (!c->bOverlay)
            out += "," + c->strCsvName;
    out += "\n";
    if (page.curves.empty())
        return out;
    const CPlotCurve& first = *page.curves[0];
    const auto [i0, i1] = VisibleRange(first, view);
    // Enough for %.17g, whose longest output for a double is 24 characters, as in a negative
    // number with a three-digit exponent. 17 digits let the double be read back exactly.
    char buf[40];
    out.reserve(out.size() + (i1 - i0) * 24 * (1 + page.curves.size()));
    for (size_t i = i0; i < i1; ++i) {
        std::snprintf(buf, sizeof buf, "%.17g", first.X(i));
        out += buf;
        for (const auto& c : page.curves) {
            if (c->bOverlay)
                continue;
            out += ',';
            // A shorter curve leaves its cell empty but keeps the comma, so later columns stay in
            // place.
            if (i < c->nCount) {
                std::snprintf(buf, sizeof buf, "%.17g", c->Value(i));
                out += buf;
            }
        }
        out += '\n';
    }
    return out;
}

CPlotMark PeakMark(const CPlotPage& page, const CPeak& peak) {
    CPlotMark m{peak.dFreq, 0.0, QString()};
    if (!page.curves.empty()) {
        const CPlotCurve& c = *page.curves[0];
        const size_t bin = static_cast<size_t>(std::max(0, peak.nBin));
        if (bin < c.nCount) {
            // The mark sits on the drawn curve while its label keeps the refined frequency: with
            // bins 0.25 Hz apart, a peak refined to 100.1 Hz in bin 400 is marked at 100 and
            // labelled 100.1 Hz.
            m.x = c.X(bin);
            m.y = c.pY[bin];
        }
    }
    const bool hz = page.data && page.data->dHz != 0.0;
    m.strLabel =
        QStringLiteral("%1 %2")
            .arg(peak.dFreq, 0, 'g', 7)
            .arg(hz ? QStringLiteral("Hz") : QCoreApplication::translate("CPlotPage", "Bin"));
    return m;
}

std::vector<CPlotMark> PeakMarks(const CPlotPage& page, int count) {
    std::vector<CPlotMark> marks;
    // FindPeaks works on the spectrum whatever the page shows, so pages that are not magnitudes
    // are turned away here.
    if (count <= 0 || !page.data || page.data->spectrum.empty() || !page.bMagnitude)
        return marks;
    for (const CPeak& p : FindPeaks(*page.data, PeakRuleOf(*page.data, count)))
        marks.push_back(PeakMark(page, p));
    return marks;
}

void AddOverlay(CPlotPage& page, CPlotPage&& source, QColor color, const QString& name) {
    if (source.curves.empty())
        return;
    // Only the pointer moves, so the curve and its owned values stay at their address and pY
    // remains good. The source must be finished already, as nothing is rebuilt here.
    std::unique_ptr<CPlotCurve> c = std::move(source.curves.front());
    c->color = color;
    c->strName = name;
    c->bOverlay = true;
    page.curves.push_back(std::move(c));
    // The overlay may point into the other run's arrays; holding that run's data keeps them alive.
    page.overlayData.push_back(std::move(source.data));
}

QColor OverlayColor(size_t n) {
    static const QColor colors[] = {QColor(150, 0, 150), QColor(0, 150, 70), QColor(200, 130, 0),
                                    QColor(90, 90, 90)};
    // The colours repeat after the fourth: n = 4 has the colour of n = 0.
    return colors[n % std::size(colors)];
}
