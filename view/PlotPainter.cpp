// The one drawing of a page (axes, curves, band-cut lines) for the window, export and batch.
#include "PlotPainter.h"

#include "SpectralPages.h"

#include <QPaintEngine>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

// Draws a page into a rectangle and finds the sample under a pixel position. PaintPlot gets the
// frame from PlotDataArea and the maps from PlotXMap and PlotYMap, then paints axes, heat, curves,
// lines, marks, frame and legend, later ones over earlier ones. Crowded curves are reduced to one
// bar per pixel column through ColumnEdges; others become lines cut at the frame. SnapSample goes
// back from pixels to samples with the same maps, so it matches the picture only for the same view
// and area. The margins leave room for labels and titles: an outer size of 800 by 600 gives a
// frame of 710 by 524.
QRect PlotDataArea(const QRect& outer) {
    return outer.adjusted(72, 30, -18, -46);
}

CAxisMap PlotXMap(const CPlotView& view, const QRect& area) {
    // The end is left plus width, because QRect::right() is one pixel less and would squeeze the
    // axis.
    return CAxisMap(view.xScale, view.x0, view.x1, area.left(), area.left() + area.width());
}

CAxisMap PlotYMap(const CPlotView& view, const QRect& area, double dbFactor) {
    // Pixel rows grow downwards: the floor of the axis is the bottom edge.
    return CAxisMap(view.yScale, view.y0, view.y1, area.top() + area.height(), area.top(),
                    dbFactor);
}

// Column c holds the samples from edges[c] up to but not including edges[c + 1], so there is one
// edge more than columns. The edges ascend only for a curve with a positive step.
std::vector<size_t> ColumnEdges(const CPlotCurve& curve, const CAxisMap& xmap, const QRect& area,
                                size_t i0, size_t i1) {
    const int w = std::max(0, area.width());
    std::vector<size_t> edges(static_cast<size_t>(w) + 1);
    for (int c = 0; c <= w; ++c) {
        const double x = AxisValue(xmap.scale(), xmap.PixelToCoord(area.left() + c));
        // The first sample at or right of the column's left side, so one exactly on a border
        // belongs to the right-hand column. With 1000 samples at step 1 from x = 0 over 250
        // pixels, column 3 starts at x = 12 and holds samples 12 to 15.
        double i = std::ceil((x - curve.dX0) / curve.dXStep);
        // A value too large for a double or a zero step leaves no usable index; the sign of x
        // decides which end it goes to.
        if (!std::isfinite(i))
            i = x > 0 ? static_cast<double>(i1) : static_cast<double>(i0);
        edges[c] =
            static_cast<size_t>(std::clamp(i, static_cast<double>(i0), static_cast<double>(i1)));
    }
    // The ends are pinned so that rounding at the frame's sides drops no visible sample.
    edges[0] = i0;
    edges[w] = i1;
    return edges;
}

// While there is at most one sample per pixel column, the nearest in x is taken. Beyond that a
// column hides many samples, and the one chosen is an extreme of that column, which is what the
// bar drawn there shows.
size_t SnapSample(const CPlotPage& page, const CPlotCurve& c, const CPlotView& view,
                  const QRect& area, QPointF pos) {
    const CAxisMap xm = PlotXMap(view, area);
    const double x = AxisValue(view.xScale, xm.PixelToCoord(pos.x()));
    const size_t nearest = NearestSample(c, x);
    // Plain names, not a structured binding: clang before 16 cannot capture one in a lambda.
    const auto range = VisibleRange(c, view);
    const size_t i0 = range.first, i1 = range.second;
    // The same test on samples and width by which PaintCurve goes over to bars; the two should
    // change together.
    if (i1 - i0 <= static_cast<size_t>(area.width()) || !(c.dXStep > 0.0))
        return nearest;
    // The samples of pixel column col: as ColumnEdges counts them.
    auto edge = [&](double pixel) {
        const double v = AxisValue(view.xScale, xm.PixelToCoord(pixel));
        double i = std::ceil((v - c.dX0) / c.dXStep);
        if (!std::isfinite(i))
            i = v > 0 ? static_cast<double>(i1) : static_cast<double>(i0);
        return static_cast<size_t>(std::clamp(i, static_cast<double>(i0), static_cast<double>(i1)));
    };
    const double col = std::floor(pos.x());
    size_t a = edge(col);
    const size_t b = std::max(a, edge(col + 1.0));
    // Takes in the last sample before the column too. The range is then empty only if the column
    // holds nothing and lies at the very start.
    if (a > i0)
        --a;
    if (b <= a)
        return nearest;
    size_t lo = a, hi = a;
    for (size_t i = a; i < b; ++i) {
        const double v = c.pY[i];
        if (std::isnan(v))
            continue;
        // lo and hi start at a, which may itself be a gap, so the first real value replaces a NaN
        // whatever its size. If the range is all gaps, both stay at a.
        if (std::isnan(c.pY[lo]) || v < c.pY[lo])
            lo = i;
        if (std::isnan(c.pY[hi]) || v > c.pY[hi])
            hi = i;
    }
    // On a magnitude page the top of the bar is the point of interest, whatever the height of the
    // position.
    if (page.bMagnitude)
        return hi;
    const CAxisMap ym = PlotYMap(view, area, page.dDbFactor);
    // Compared in pixels rather than values, so that nearness is as seen on a log or dB axis as
    // well. A tie goes to the maximum.
    return std::fabs(ym.ToPixel(c.pY[lo]) - pos.y()) < std::fabs(ym.ToPixel(c.pY[hi]) - pos.y())
               ? lo
               : hi;
}

namespace {
// The frame's inside in pixels: what every drawn curve, line and mark stays within.
QRectF Inside(const QRect& area) {
    return QRectF(area.left(), area.top(), area.width(), area.height());
}

// Liang-Barsky: the part of the segment a-b inside r, false when none is.
bool ClipSegment(QPointF& a, QPointF& b, const QRectF& r) {
    double t0 = 0.0, t1 = 1.0;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    // The segment is a + t * (b - a) with t from 0 to 1. For each side in turn, a negative p means
    // that the segment runs inwards across it, a positive p outwards.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this side: it is either wholly beyond it, or the side sets no limit.
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        // Entering sides raise t0 and leaving sides lower t1. From x = -10 to 30 against a frame
        // of 0 to 20, t0 becomes 0.25 and t1 0.75, which gives x = 0 and 20.
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    // Both ends are reckoned from the original a, so it is saved before being overwritten.
    const QPointF a0 = a;
    a = QPointF(a0.x() + t0 * dx, a0.y() + t0 * dy);
    b = QPointF(a0.x() + t1 * dx, a0.y() + t1 * dy);
    return true;
}

// Tick labels of the left axis shrunk, if need be, so that the widest fits between the axis
// title and the frame.
QFont FittedFont(const QFont& base, const std::vector<CTick>& ticks, int room) {
    const QFontMetrics fm(base);
    int widest = 0;
    for (const CTick& t : ticks)
        if (t.bMajor)
            widest = std::max(widest, fm.horizontalAdvance(QString::fromStdString(t.strLabel)));
    // Without major labels widest is 0, and returning here also avoids the division by it below.
    if (widest <= room || widest == 0)
        return base;
    QFont f = base;
    // A font set in pixels reports a negative point size; 9 points are assumed for it.
    const double size = base.pointSizeF() > 0 ? base.pointSizeF() : 9.0;
    // Shrunk in proportion but not below 5 points: 9 points with a room of 40 and a widest label
    // of 60 give 6.
    f.setPointSizeF(std::max(5.0, size * room / widest));
    return f;
}

void PaintAxes(QPainter& p, const QRect& outer, const QRect& area, const CPlotPage& page,
               const CPlotView& view, const CAxisMap& xm, const CAxisMap& ym) {
    const QFontMetrics fm = p.fontMetrics();
    const QPen grid(QColor(225, 225, 225), 0);
    const QPen minor(QColor(240, 240, 240), 0);
    const QPen text(QColor(40, 40, 40), 0);
    // Asks for about one tick per 90 pixels and at least 2: a frame 710 wide asks for 7.
    for (const CTick& t :
         AxisTicks(view.xScale, view.x0, view.x1, std::max(2, area.width() / 90))) {
        const double x = xm.CoordToPixel(t.dCoord);
        p.setPen(t.bMajor ? grid : minor);
        p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        if (t.bMajor) {
            p.setPen(text);
            const QString s = QString::fromStdString(t.strLabel);
            const double w = fm.horizontalAdvance(s);
            // Centred under the tick, but never past the picture's edges.
            const double left = std::clamp(x - w / 2.0, static_cast<double>(outer.left() + 2),
                                           outer.left() + outer.width() - 2 - w);
            p.drawText(QPointF(left, area.bottom() + 4 + fm.ascent()), s);
        }
    }
    // The y axis title takes the band up to titleRight; the labels keep right of it.
    const int titleRight = outer.left() + 14 + fm.height() / 2 + 4;
    const std::vector<CTick> yticks =
        AxisTicks(view.yScale, view.y0, view.y1, std::max(2, area.height() / 40));
    // With outer.left() at 0 and a font height of 16, titleRight is 26 and the room 72 - 6 - 26 =
    // 40. The 6 is the gap to the frame used again when the labels are drawn.
    const QFont yfont = FittedFont(p.font(), yticks, area.left() - 6 - titleRight);
    const QFontMetrics yfm(yfont);
    for (const CTick& t : yticks) {
        const double y = ym.CoordToPixel(t.dCoord);
        p.setPen(t.bMajor ? grid : minor);
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        if (t.bMajor) {
            p.setPen(text);
            // Saved and restored around each label so that the shrunk font does not reach the axis
            // titles painted afterwards.
            p.save();
            p.setFont(yfont);
            const QString s = QString::fromStdString(t.strLabel);
            // Right-aligned against the frame. A text is placed by its baseline, so it is lowered
            // by part of the ascent to centre the digits on the grid line.
            p.drawText(QPointF(area.left() - 6 - yfm.horizontalAdvance(s), y + yfm.ascent() / 2.5),
                       s);
            p.restore();
        }
    }
    p.setPen(text);
    p.drawText(QRect(area.left(), area.bottom() + 6 + fm.height(), area.width(), fm.height()),
               Qt::AlignHCenter, page.strXLabel);
    QString ylabel = page.strYLabel;
    if (view.yScale == EAxisScale::Db)
        ylabel += QStringLiteral(" [dB]");
    p.save();
    // Moved first and rotated second, so the turn is about the title's own centre. After it the
    // rectangle's width runs along the frame's height and the text reads upwards.
    p.translate(outer.left() + 14, area.center().y());
    p.rotate(-90);
    p.drawText(QRect(-area.height() / 2, -fm.ascent(), area.height(), fm.height()),
               Qt::AlignHCenter, ylabel);
    p.restore();
    // Elided in the middle, so that the beginning and the end of a long title both survive.
    p.drawText(QRect(area.left(), area.top() - 6 - fm.height(), area.width(), fm.height()),
               Qt::AlignLeft, fm.elidedText(page.strTitle, Qt::ElideMiddle, area.width()));
}

// The curve as one path inside the frame: a rectangle per pixel column (its min/max) when the
// samples outnumber the columns, else the line through them cut at the frame.
void PaintCurve(QPainter& p, const QRect& area, const CPlotCurve& c, const CPlotView& view,
                const CAxisMap& xm, const CAxisMap& ym) {
    // The range decides between bars and a line by the samples inside the window; the extra sample
    // at each side serves the line only.
    const auto [i0, i1] = VisibleRange(c, view);
    // One sample beyond each side, so the line runs to the edges.
    const size_t a = i0 > 0 ? i0 - 1 : i0;
    const size_t b = std::min(c.nCount, i1 + 1);
    if (b <= a)
        return;
    const QRectF in = Inside(area);
    QPainterPath path;
    if (i1 - i0 > static_cast<size_t>(area.width())) {
        const std::vector<CMinMax> env =
            ColumnEnvelope(c.pyramid, ColumnEdges(c, xm, area, i0, i1));
        std::vector<QRectF> bars;
        bars.reserve(env.size());
        for (size_t col = 0; col < env.size(); ++col) {
            // A column without values gets no bar, so a gap in the data stays visible.
            if (env[col].IsEmpty())
                continue;
            // Whole pixel rows, cut to the frame. A bar wholly outside ends up with its top below
            // the frame or its bottom above it, which the next test drops.
            const double top = std::max(in.top(), std::floor(ym.ToPixel(env[col].dMax)));
            const double bottom =
                std::min(in.bottom() - 1.0, std::floor(ym.ToPixel(env[col].dMin)));
            if (top > in.bottom() - 1.0 || bottom < in.top())
                continue; // wholly above or below the window
            // Both end rows count, so a column whose minimum and maximum share a row still gets a
            // bar one pixel high.
            bars.emplace_back(area.left() + static_cast<double>(col), top, 1.0,
                              std::max(1.0, bottom - top + 1.0));
        }
        // A vector file gets the bars as one path; pixels are filled bar by bar, which the
        // raster engine does far faster than a path of a thousand tall rectangles.
        if (p.paintEngine() && p.paintEngine()->type() == QPaintEngine::SVG) {
            for (const QRectF& r : bars)
                path.addRect(r);
            p.setPen(Qt::NoPen);
            p.setBrush(c.color);
            p.drawPath(path);
        } else {
            for (const QRectF& r : bars)
                p.fillRect(r, c.color);
        }
        // The bars complete an ordinary curve. A sparse one goes on to the line and the dots.
        if (!c.bSparse)
            return;
        // The SVG branch has put its rectangles into path; without a fresh one they would be
        // outlined again with the line.
        path = QPainterPath();
    }
    bool have = false;
    QPointF last, end;
    for (size_t i = a; i < b; ++i) {
        const double v = c.pY[i];
        // A gap, or an x without a logarithm, ends the line; the next good sample starts a new
        // piece instead of being joined across it.
        if (std::isnan(v) || (view.xScale == EAxisScale::Log && !(c.X(i) > 0.0))) {
            have = false;
            continue;
        }
        const QPointF pt(xm.ToPixel(c.X(i)), ym.ToPixel(v));
        if (have) {
            // Copies are cut, not last and pt themselves: the next segment has to start from the
            // true point or its slope would change.
            QPointF s = last, e = pt;
            if (ClipSegment(s, e, in)) {
                // A new piece starts only where the line left the frame or a gap came between;
                // otherwise the segments stay joined. The element count covers the first segment,
                // when end is not yet set.
                if (path.elementCount() == 0 || s != end)
                    path.moveTo(s);
                path.lineTo(e);
                end = e;
            }
        }
        last = pt;
        have = true;
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c.color, 1.2));
    p.drawPath(path);
    // Each sample marked once they are far apart, or always on a curve of mostly gaps.
    if (i1 > i0 && (c.bSparse || area.width() / static_cast<double>(i1 - i0) >= 8.0)) {
        QPainterPath dots;
        // Only samples within the window, without the extra ones of the line. VisibleRange has
        // already passed over x values at or below zero on a log axis.
        for (size_t i = i0; i < i1; ++i) {
            if (std::isnan(c.pY[i]))
                continue;
            const QPointF pt(xm.ToPixel(c.X(i)), ym.ToPixel(c.pY[i]));
            // The inset equals the dot's radius, so that whole dots stay inside even where no clip
            // applies.
            if (in.adjusted(2, 2, -2, -2).contains(pt))
                dots.addEllipse(pt, 2.0, 2.0);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(c.color);
        p.drawPath(dots);
    }
}

void PaintMarks(QPainter& p, const QRect& area, const CPlotPage& page, const CAxisMap& xm,
                const CAxisMap& ym) {
    const QRectF in = Inside(area);
    const QFontMetrics fm = p.fontMetrics();
    for (const CPlotMark& m : page.marks) {
        const QPointF pt(xm.ToPixel(m.x), ym.ToPixel(m.y));
        if (!in.contains(pt))
            continue;
        // A triangle pointing down at the peak, its label above it, both kept in the frame.
        const double tipY = std::max(in.top() + 7.0, pt.y() - 2.0);
        const QPointF tri[3] = {QPointF(pt.x(), tipY), QPointF(pt.x() - 4.0, tipY - 7.0),
                                QPointF(pt.x() + 4.0, tipY - 7.0)};
        p.setPen(QPen(QColor(150, 0, 120), 0));
        p.setBrush(QColor(150, 0, 120));
        p.drawPolygon(tri, 3);
        if (m.strLabel.isEmpty())
            continue;
        const double w = fm.horizontalAdvance(m.strLabel);
        const double x = std::clamp(pt.x() - w / 2.0, in.left() + 2.0, in.right() - 2.0 - w);
        // The baseline stays at least one ascent below the frame's top, so the label of a high
        // peak may overlap its triangle but is not cut off.
        const double y = std::max(in.top() + fm.ascent() + 1.0, tipY - 9.0);
        p.drawText(QPointF(x, y), m.strLabel);
    }
}

void PaintLegend(QPainter& p, const QRect& area, const CPlotPage& page) {
    const bool lines = !page.vlines.empty() && !page.strVlineName.isEmpty();
    const int entries = static_cast<int>(page.curves.size()) + (lines ? 1 : 0);
    // A lone curve without named lines needs no legend. Lines count only when they have both
    // positions and a name.
    if (page.curves.size() < 2 && !lines)
        return;
    const QFontMetrics fm = p.fontMetrics();
    int wide = 0;
    for (const auto& c : page.curves)
        wide = std::max(wide, fm.horizontalAdvance(c->strName));
    if (lines)
        wide = std::max(wide, fm.horizontalAdvance(page.strVlineName));
    // The text starts 28 pixels in, after the colour sample, and 8 remain on its right.
    const int boxW = wide + 36;
    int y = area.top() + 6;
    const int x = area.left() + area.width() - boxW - 6;
    // The height allows fm.height() + 2 per entry, the same step by which y advances below; the
    // two must agree or entries leave the box. The fill lets a little of the curves through.
    p.fillRect(QRect(x, y - 2, boxW, entries * (fm.height() + 2) + 4), QColor(255, 255, 255, 220));
    for (const auto& c : page.curves) {
        p.fillRect(QRect(x + 6, y + fm.height() / 2 - 1, 16, 3), c->color);
        p.setPen(QColor(40, 40, 40));
        p.drawText(QPoint(x + 28, y + fm.ascent()), c->strName);
        y += fm.height() + 2;
    }
    if (lines) {
        p.setPen(QPen(QColor(200, 0, 0), 1, Qt::DashLine));
        p.drawLine(QPoint(x + 6, y + fm.height() / 2), QPoint(x + 22, y + fm.height() / 2));
        p.setPen(QColor(40, 40, 40));
        p.drawText(QPoint(x + 28, y + fm.ascent()), page.strVlineName);
    }
}
} // namespace

void PaintPlot(QPainter& p, const QRect& outer, const CPlotPage& page, const CPlotView& view,
               const std::vector<CPlotMarker>& markers) {
    p.fillRect(outer, Qt::white);
    const QRect area = PlotDataArea(outer);
    // Too small a rectangle is left as plain white, since the maps and column counts need some
    // width and height.
    if (area.width() < 2 || area.height() < 2)
        return;
    const CAxisMap xm = PlotXMap(view, area);
    const CAxisMap ym = PlotYMap(view, area, page.dDbFactor);
    PaintAxes(p, outer, area, page, view, xm, ym);
    // The geometry is cut at the frame itself (a clip does not reach an SVG file); the clip
    // stays for the pixels of the pens' widths.
    p.save();
    p.setClipRect(area);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Painted before the curves so that its colours lie beneath them.
    PaintHeat(p, area, page, xm, ym);
    for (const auto& c : page.curves)
        PaintCurve(p, area, *c, view, xm, ym);
    p.setPen(QPen(QColor(200, 0, 0), 1, Qt::DashLine));
    const QRectF in = Inside(area);
    for (double x : page.vlines) {
        // A position that maps to no finite pixel, as zero may on a log axis, fails this test and
        // is not drawn.
        const double px = xm.ToPixel(x);
        if (px >= in.left() && px <= in.right())
            p.drawLine(QPointF(px, in.top()), QPointF(px, in.bottom()));
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    PaintMarks(p, area, page, xm, ym);
    p.setPen(QPen(QColor(0, 0, 0), 1.5));
    p.setBrush(Qt::NoBrush);
    for (const CPlotMarker& m : markers) {
        const QPointF pt(xm.ToPixel(m.x), ym.ToPixel(m.y));
        // The inset is the circle's radius, so a marker too close to the frame is left out rather
        // than cut.
        if (!in.adjusted(4, 4, -4, -4).contains(pt))
            continue;
        p.drawEllipse(pt, 4.0, 4.0);
    }
    // Ends the clip before the frame is drawn, because drawRect puts its right and bottom lines
    // just outside the area, where the clip would remove them.
    p.restore();
    p.setPen(QPen(QColor(60, 60, 60), 0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(area);
    // Last, so that its box lies over the curves and the frame.
    PaintLegend(p, area, page);
}
