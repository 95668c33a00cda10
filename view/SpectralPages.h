// The result view's pages of the averaged spectrum (平均スペクトル) and the spectrogram
// (スペクトログラム), computed from the kept series, and the spectrogram's drawing.
#pragma once

#include <QPainter>
#include <QRect>
#include <QString>
#include <memory>

#include "AxisScale.h"
#include "PlotPage.h"
#include "SpectralAverage.h"
#include "ViewData.h"

// The segments the view takes by default: segment (0: 1024 or N/8, whichever is smaller),
// half overlapping, through window.
CSegmentRule ViewSegmentRule(const CViewData& data, const CWindowChoice& window, int segment = 0);

// The averaged spectrum of data's series by rule: its density over frequency, its prominent
// peaks marked; null when the series is shorter than a segment.
std::unique_ptr<CPlotPage> MakeAveragePage(std::shared_ptr<const CViewData> data,
                                           const CSegmentRule& rule);
// The spectrogram page: time across, frequency up, no curves; null as above.
std::unique_ptr<CPlotPage> MakeSpectrogramPage(std::shared_ptr<const CViewData> data,
                                               const CSegmentRule& rule);

// Paints page.heat into area for the axis maps: every pixel the largest density of the cells
// it covers (no segment's maximum is lost at any zoom), then the colour bar.
void PaintHeat(QPainter& p, const QRect& area, const CPlotPage& page, const CAxisMap& xm,
               const CAxisMap& ym);
// The readout at the values x (time) and y (frequency): the cell's time, frequency and dB.
QString HeatReadout(const CPlotPage& page, double x, double y);
// The colour of a level from 0 (the scale's bottom) to 1 (its top).
QRgb HeatColour(double level);
