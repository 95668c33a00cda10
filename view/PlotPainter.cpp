// The one drawing of a page (axes, curves, band-cut lines) for the window, export and batch.
#include "PlotPainter.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>

QRect PlotDataArea(const QRect& outer) {
    return outer.adjusted(72, 30, -18, -46);
}

CAxisMap PlotXMap(const CPlotView& view, const QRect& area) {
    return CAxisMap(view.xScale, view.x0, view.x1, area.left(), area.left() + area.width());
}

CAxisMap PlotYMap(const CPlotView& view, const QRect& area, double dbFactor) {
    // Pixel rows grow downwards: the floor of the axis is the bottom edge.
    return CAxisMap(view.yScale, view.y0, view.y1, area.top() + area.height(), area.top(),
                    dbFactor);
}

std::vector<size_t> ColumnEdges(const CPlotCurve& curve, const CAxisMap& xmap, const QRect& area,
                                size_t i0, size_t i1) {
    const int w = std::max(0, area.width());
    std::vector<size_t> edges(static_cast<size_t>(w) + 1);
    for (int c = 0; c <= w; ++c) {
        const double x = AxisValue(xmap.scale(), xmap.PixelToCoord(area.left() + c));
        double i = std::ceil((x - curve.dX0) / curve.dXStep);
        if (!std::isfinite(i))
            i = x > 0 ? static_cast<double>(i1) : static_cast<double>(i0);
        edges[c] =
            static_cast<size_t>(std::clamp(i, static_cast<double>(i0), static_cast<double>(i1)));
    }
    edges[0] = i0;
    edges[w] = i1;
    return edges;
}

namespace {
void PaintAxes(QPainter& p, const QRect& area, const CPlotPage& page, const CPlotView& view,
               const CAxisMap& xm, const CAxisMap& ym) {
    const QFontMetrics fm = p.fontMetrics();
    const QPen grid(QColor(225, 225, 225), 0);
    const QPen minor(QColor(240, 240, 240), 0);
    const QPen text(QColor(40, 40, 40), 0);
    for (const CTick& t :
         AxisTicks(view.xScale, view.x0, view.x1, std::max(2, area.width() / 90))) {
        const double x = xm.CoordToPixel(t.dCoord);
        p.setPen(t.bMajor ? grid : minor);
        p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        if (t.bMajor) {
            p.setPen(text);
            const QString s = QString::fromStdString(t.strLabel);
            p.drawText(QPointF(x - fm.horizontalAdvance(s) / 2.0, area.bottom() + 4 + fm.ascent()),
                       s);
        }
    }
    for (const CTick& t :
         AxisTicks(view.yScale, view.y0, view.y1, std::max(2, area.height() / 40))) {
        const double y = ym.CoordToPixel(t.dCoord);
        p.setPen(t.bMajor ? grid : minor);
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        if (t.bMajor) {
            p.setPen(text);
            const QString s = QString::fromStdString(t.strLabel);
            p.drawText(QPointF(area.left() - 6 - fm.horizontalAdvance(s), y + fm.ascent() / 2.5),
                       s);
        }
    }
    p.setPen(text);
    p.drawText(QRect(area.left(), area.bottom() + 6 + fm.height(), area.width(), fm.height()),
               Qt::AlignHCenter, page.strXLabel);
    QString ylabel = page.strYLabel;
    if (view.yScale == EAxisScale::Db)
        ylabel += QStringLiteral(" [dB]");
    p.save();
    p.translate(14, area.center().y());
    p.rotate(-90);
    p.drawText(QRect(-area.height() / 2, -fm.ascent(), area.height(), fm.height()),
               Qt::AlignHCenter, ylabel);
    p.restore();
    p.drawText(QRect(area.left(), area.top() - 6 - fm.height(), area.width(), fm.height()),
               Qt::AlignLeft, page.strTitle);
}

void PaintCurve(QPainter& p, const QRect& area, const CPlotCurve& c, const CPlotView& view,
                const CAxisMap& xm, const CAxisMap& ym) {
    const auto [i0, i1] = VisibleRange(c, view);
    // One sample beyond each side, so the line runs to the edges.
    const size_t a = i0 > 0 ? i0 - 1 : i0;
    const size_t b = std::min(c.nCount, i1 + 1);
    if (b <= a)
        return;
    if (i1 - i0 > static_cast<size_t>(area.width())) {
        const std::vector<CMinMax> env =
            ColumnEnvelope(c.pyramid, ColumnEdges(c, xm, area, i0, i1));
        p.setPen(Qt::NoPen);
        p.setBrush(c.color);
        for (size_t col = 0; col < env.size(); ++col) {
            if (env[col].IsEmpty())
                continue;
            const double top = std::floor(ym.ToPixel(env[col].dMax));
            const double bottom = std::floor(ym.ToPixel(env[col].dMin));
            p.fillRect(QRectF(area.left() + static_cast<double>(col), top, 1.0,
                              std::max(1.0, bottom - top + 1.0)),
                       c.color);
        }
        return;
    }
    QPainterPath path;
    bool open = false;
    for (size_t i = a; i < b; ++i) {
        const double v = c.pY[i];
        if (std::isnan(v)) {
            open = false;
            continue;
        }
        if (view.xScale == EAxisScale::Log && !(c.X(i) > 0.0))
            continue;
        const QPointF pt(xm.ToPixel(c.X(i)), ym.ToPixel(v));
        if (open)
            path.lineTo(pt);
        else
            path.moveTo(pt);
        open = true;
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c.color, 1.2));
    p.drawPath(path);
    // Each sample marked once they are far apart.
    if (i1 > i0 && area.width() / static_cast<double>(i1 - i0) >= 8.0) {
        p.setBrush(c.color);
        for (size_t i = i0; i < i1; ++i)
            if (!std::isnan(c.pY[i]))
                p.drawEllipse(QPointF(xm.ToPixel(c.X(i)), ym.ToPixel(c.pY[i])), 2.0, 2.0);
    }
}
} // namespace

void PaintPlot(QPainter& p, const QRect& outer, const CPlotPage& page, const CPlotView& view,
               const std::vector<CPlotMarker>& markers) {
    p.fillRect(outer, Qt::white);
    const QRect area = PlotDataArea(outer);
    if (area.width() < 2 || area.height() < 2)
        return;
    const CAxisMap xm = PlotXMap(view, area);
    const CAxisMap ym = PlotYMap(view, area, page.dDbFactor);
    PaintAxes(p, area, page, view, xm, ym);
    p.save();
    p.setClipRect(area);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const auto& c : page.curves)
        PaintCurve(p, area, *c, view, xm, ym);
    p.setPen(QPen(QColor(200, 0, 0), 1, Qt::DashLine));
    for (double x : page.vlines) {
        const double px = xm.ToPixel(x);
        p.drawLine(QPointF(px, area.top()), QPointF(px, area.bottom()));
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(0, 0, 0), 1.5));
    p.setBrush(Qt::NoBrush);
    for (const CPlotMarker& m : markers)
        p.drawEllipse(QPointF(xm.ToPixel(m.x), ym.ToPixel(m.y)), 4.0, 4.0);
    p.restore();
    p.setPen(QPen(QColor(60, 60, 60), 0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(area);
    // Legend when there is more than one curve.
    if (page.curves.size() > 1) {
        const QFontMetrics fm = p.fontMetrics();
        int y = area.top() + 6;
        p.fillRect(QRect(area.right() - 116, y - 2, 110,
                         static_cast<int>(page.curves.size()) * (fm.height() + 2) + 4),
                   QColor(255, 255, 255, 220));
        for (const auto& c : page.curves) {
            p.fillRect(QRect(area.right() - 110, y + fm.height() / 2 - 1, 16, 3), c->color);
            p.setPen(QColor(40, 40, 40));
            p.drawText(QPoint(area.right() - 88, y + fm.ascent()), c->strName);
            y += fm.height() + 2;
        }
    }
}
