// Draws a plot page with QPainter: the one drawing code of the window, the picture export
// and the offscreen renderer.
#pragma once

#include <QPainter>
#include <QRect>
#include <optional>
#include <vector>

#include "AxisScale.h"
#include "PlotPage.h"

// The data area inside a plot of the given outer rectangle (margins for ticks and texts).
QRect PlotDataArea(const QRect& outer);
CAxisMap PlotXMap(const CPlotView& view, const QRect& area);
CAxisMap PlotYMap(const CPlotView& view, const QRect& area, double dbFactor);

// The pixel-column edges of the samples [i0, i1) of a curve on the x axis: edges[c] is the
// first sample whose pixel is at or right of area.left() + c; width + 1 entries.
std::vector<size_t> ColumnEdges(const CPlotCurve& curve, const CAxisMap& xmap, const QRect& area,
                                size_t i0, size_t i1);

// The sample the readout shows for a pointer at pos (inside area): when the visible samples
// outnumber the pixel columns, the largest of the column under the pointer (with the sample
// before it, which its bar joins) on a magnitude page, else whichever of the column's minimum
// and maximum lies nearer the pointer; otherwise the sample nearest in x.
size_t SnapSample(const CPlotPage& page, const CPlotCurve& curve, const CPlotView& view,
                  const QRect& area, QPointF pos);

struct CPlotMarker {
    double x, y; // values, drawn as a small ring
};

// Paints the frame, grid, ticks, texts, curves (min/max bars per pixel column when the
// samples outnumber the columns, a line through them otherwise), marker lines and markers.
void PaintPlot(QPainter& painter, const QRect& outer, const CPlotPage& page, const CPlotView& view,
               const std::vector<CPlotMarker>& markers = {});
