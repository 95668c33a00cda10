// One page of the result view as numbers ready to draw: curves on a common x grid with
// their min/max pyramids, axis texts, marker lines; and the page's visible window.
#pragma once

#include <QColor>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AxisScale.h"
#include "MinMaxPyramid.h"
#include "PeakFinder.h"
#include "ResultView.h"
#include "SpectralAverage.h"
#include "SpectrumQuantity.h"
#include "ViewData.h"

struct CPlotCurve {
    QString strName;        // shown in the legend
    std::string strCsvName; // the CSV column name
    QColor color;
    std::vector<double> owned; // the values, when computed for the page (else empty)
    const double* pY = nullptr;
    size_t nCount = 0;
    double dX0 = 0.0, dXStep = 1.0; // sample i lies at x = dX0 + i * dXStep
    CMinMaxPyramid pyramid;
    double dMin = 0.0, dMax = 0.0, dMinPositive = 0.0; // over the finite values
    double dLowPercentile = 0.0;                       // the 1st percentile of the positive ones
    bool bHasPositive = false, bHasFinite = false;
    // Mostly gaps (a phase of a spectrum with few tones): every value is drawn as a dot too.
    bool bSparse = false;
    // A curve of another run drawn over the page for comparison: on its own x grid, left out of
    // the CSV, read at the x of the page's own sample.
    bool bOverlay = false;

    // The value as the run defines it, where the drawn one may differ in the last bit.
    std::function<double(size_t)> exact;

    double X(size_t i) const { return dX0 + static_cast<double>(i) * dXStep; }
    double Value(size_t i) const { return exact ? exact(i) : pY[i]; }
};

// A labelled point on a page: a chosen or listed peak.
struct CPlotMark {
    double x, y; // values
    QString strLabel;
};

class CPlotPage {
public:
    std::vector<std::unique_ptr<CPlotCurve>> curves; // all on the grid of the first
    QString strXLabel, strYLabel, strTitle;
    std::string strCsvX;                   // the CSV name of the x column
    std::vector<double> vlines;            // x positions drawn as vertical marker lines
    QString strVlineName;                  // the legend's name of those lines
    std::vector<CPlotMark> marks;          // peaks marked with a triangle and their label
    bool bYDbAllowed = true;               // a dB y axis makes sense (magnitudes); log always may
    bool bMagnitude = true;                // values from zero up: a linear y axis starts at 0
    double dDbFactor = 20.0;               // 20 for amplitudes, 10 for squared quantities
    std::shared_ptr<const CViewData> data; // keeps the arrays the curves point into
    std::vector<std::shared_ptr<const CViewData>> overlayData; // the same for the overlays
    // A spectrogram drawn as colours (time across, frequency up, dB of the density) under the
    // curves, with the dB at the top of its colour scale and the scale's depth; null for none.
    std::shared_ptr<const CSpectrogram> heat;
    // heat with 2, 4, 8 ... segments merged by their largest density each, for drawing many
    // segments to a pixel column in the time of a few.
    std::vector<std::shared_ptr<const CSpectrogram>> heatLevels;
    double dHeatTopDb = 0.0, dHeatDepthDb = 100.0;

    // Adds a curve over values (not copied: they must live as long as the page) or over
    // owned values when values is null; finishes its pyramid and value range.
    CPlotCurve& AddCurve(const QString& name, const std::string& csvName, QColor color,
                         const double* values, size_t count, double x0, double xStep);
};

// The visible window in axis coordinates (log10 of the values on a log axis, dB on a dB one).
struct CPlotView {
    EAxisScale xScale = EAxisScale::Linear;
    EAxisScale yScale = EAxisScale::Linear;
    double x0 = 0.0, x1 = 1.0, y0 = 0.0, y1 = 1.0;
};

// A peak's mark on a spectrum page: at its bin's drawn value, labelled with its frequency.
CPlotMark PeakMark(const CPlotPage& page, const CPeak& peak);
// The marks of the page's count largest peaks (FindPeaks); none on a phase page.
std::vector<CPlotMark> PeakMarks(const CPlotPage& page, int count);

// Draws the first curve of source (the same page of another run) over page, in color and
// named name; page keeps source's data.
void AddOverlay(CPlotPage& page, CPlotPage&& source, QColor color, const QString& name);
// The colour of the n-th overlay (0-based), distinct from the page's own curves.
QColor OverlayColor(size_t n);

// The pages of a run. The spectrum page needs data->spectrum, the series page data->series,
// the autocorrelation page data->autocorr.
// A phase is drawn only for bins whose magnitude is above this fraction of the largest
// (120 dB below it); the others are gaps.
constexpr double kPhaseFloor = 1e-6;
// phaseDegrees: a phase in degrees rather than radians (also in the CSV).
std::unique_ptr<CPlotPage> MakeSpectrumPage(std::shared_ptr<const CViewData> data, ESpectrumY y,
                                            bool phaseDegrees = false);
std::unique_ptr<CPlotPage> MakeSeriesPage(std::shared_ptr<const CViewData> data);
std::unique_ptr<CPlotPage> MakeAutoCorrPage(std::shared_ptr<const CViewData> data);
// "sample.txt - 列 2 - 1024 Hz - N = 4096": names the file, column, sampling frequency, N.
QString ViewTitle(const CViewData& data);

// How far below the largest value a log or dB axis reaches at most in the home view.
constexpr double kHomeDepthDb = 120.0;

// The whole of the page on the given axes (bin 0 left out on a log x axis; a log or dB y
// axis from the largest value down 120 dB, never below the 1st percentile of the positive
// values; dB asked of a page without it gives log).
CPlotView HomeView(const CPlotPage& page, EAxisScale xScale, EAxisScale yScale);
// The view with its y window fitted to the values inside its x window.
CPlotView FitVisibleY(const CPlotPage& page, const CPlotView& view);
// The view kept within the home view plus a quarter of its span on each side, and not
// narrower than a millionth of it: a zoom or pan never leaves the data.
CPlotView BoundView(const CPlotPage& page, const CPlotView& view);
// The first and one past the last sample of the curve inside the view's x window.
std::pair<size_t, size_t> VisibleRange(const CPlotCurve& curve, const CPlotView& view);
// The index of the sample nearest to x (x a value, not a coordinate).
size_t NearestSample(const CPlotCurve& curve, double x);
// The visible samples at full resolution: a header of column names, then one line per
// sample "x,y1,y2,..." with every number in %.17g.
std::string PlotCsv(const CPlotPage& page, const CPlotView& view);
