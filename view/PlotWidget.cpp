// The interactive plot: wheel and rectangle zoom, pan, home, history, the snapped readout.
#include "PlotWidget.h"

#include "SpectralPages.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

namespace {
// Turns mouse and wheel input into view windows in axis coordinates, paints the page through
// PaintPlot and keeps the readout and crosshair in step. Changes that count as a history step go
// through SetView, which lets ApplyView check, bound and show the view and then records the one it
// replaced. Step and the moves of a pan call ApplyView directly and so leave the recording to
// others. ReadoutAt fills m_markers and m_readout together, and paintEvent draws the crosshair
// from the first marker.
bool SameView(const CPlotView& a, const CPlotView& b) {
    // Exact comparison is enough: SetView asks whether m_view changed at all, and a rejected view
    // leaves it untouched.
    return a.xScale == b.xScale && a.yScale == b.yScale && a.x0 == b.x0 && a.x1 == b.x1 &&
           a.y0 == b.y0 && a.y1 == b.y1;
}
// Step only moves entries between the two lists and SetView clears the forward one, so together
// they hold at most 100 views.
constexpr size_t kHistory = 100;
} // namespace

CPlotWidget::CPlotWidget(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt sends move events only while a button is held, and the readout would
    // not follow a hovering cursor.
    setMouseTracking(true);
    setMinimumSize(320, 220);
    // Qt no longer erases the background, so paintEvent has to cover the whole widget, also when
    // there is no page.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void CPlotWidget::SetPage(std::unique_ptr<CPlotPage> page, EAxisScale xScale, EAxisScale yScale) {
    // page must not be null: HomeView dereferences it at once. The histories go too, since their
    // views belong to the previous page.
    m_page = std::move(page);
    m_view = HomeView(*m_page, xScale, yScale);
    m_back.clear();
    m_forward.clear();
    m_markers.clear();
    UpdateReadout();
    update();
}

void CPlotWidget::ApplyView(const CPlotView& view) {
    // The negated comparisons also reject NaN bounds, and a sum is finite only if both of its
    // bounds are. A rejected view leaves the current one in place.
    if (!(view.x1 > view.x0) || !(view.y1 > view.y0) || !std::isfinite(view.x0 + view.x1) ||
        !std::isfinite(view.y0 + view.y1))
        return;
    m_view = m_page ? BoundView(*m_page, view) : view;
    UpdateReadout();
    update();
}

void CPlotWidget::SetView(const CPlotView& view) {
    const CPlotView before = m_view;
    ApplyView(view);
    // Compared after bounding, so a request that is rejected or bounded back to the same window
    // adds no entry and keeps the forward list.
    if (SameView(before, m_view))
        return;
    // A change of axes starts a new history: its views are in other coordinates.
    if (before.xScale != m_view.xScale || before.yScale != m_view.yScale) {
        m_back.clear();
    } else {
        m_back.push_back(before);
        if (m_back.size() > kHistory)
            m_back.erase(m_back.begin());
    }
    m_forward.clear();
}

bool CPlotWidget::Step(std::vector<CPlotView>& from, std::vector<CPlotView>& to) {
    if (from.empty())
        return false;
    // With back {A, B} and C shown, Back shows B and leaves back {A}, forward {C}. The view is
    // copied before pop_back destroys it, and shown by ApplyView because SetView would record it
    // and clear the forward list.
    to.push_back(m_view);
    const CPlotView v = from.back();
    from.pop_back();
    ApplyView(v);
    return true;
}

bool CPlotWidget::Back() {
    return Step(m_back, m_forward);
}

bool CPlotWidget::Forward() {
    return Step(m_forward, m_back);
}

void CPlotWidget::Home() {
    if (m_page)
        SetView(HomeView(*m_page, m_view.xScale, m_view.yScale));
}

void CPlotWidget::CentreOn(double x) {
    if (!m_page)
        return;
    const double c = AxisCoord(m_view.xScale, x);
    if (std::isnan(c))
        return;
    const CPlotView home = HomeView(*m_page, m_view.xScale, m_view.yScale);
    CPlotView v = m_view;
    double half = (v.x1 - v.x0) / 2.0;
    // A window of practically the whole width is cut to a tenth, a narrower one keeps its width.
    // With a home range of 0 to 1000, half is 500, at least 499.5, and becomes 50. The factor
    // 0.999 absorbs rounding.
    if (half >= (home.x1 - home.x0) / 2.0 * 0.999)
        half /= 10.0;
    v.x0 = c - half;
    v.x1 = c + half;
    // x is bounded first, so that y is fitted to the x window that will really be shown. Both
    // changes make one history step.
    SetView(FitVisibleY(*m_page, BoundView(*m_page, v)));
}

void CPlotWidget::FitY() {
    if (m_page)
        SetView(FitVisibleY(*m_page, m_view));
}

void CPlotWidget::SetMarks(std::vector<CPlotMark> marks) {
    if (!m_page)
        return;
    m_page->marks = std::move(marks);
    update();
}

CAxisMap CPlotWidget::YMap() const {
    return PlotYMap(m_view, DataArea(), m_page ? m_page->dDbFactor : 20.0);
}

void CPlotWidget::ZoomAt(QPointF pos, double factor, bool x, bool y) {
    const CAxisMap xm = XMap(), ym = YMap();
    const double cx = xm.PixelToCoord(pos.x()), cy = ym.PixelToCoord(pos.y());
    CPlotView v = m_view;
    if (x) {
        // Each edge keeps its share of the distance to the fixed point: 0 to 100 about 25 with
        // factor 0.8 gives 5 to 85, and 25 is still a quarter of the way across. Bounding in
        // SetView may shift this.
        v.x0 = cx + (v.x0 - cx) * factor;
        v.x1 = cx + (v.x1 - cx) * factor;
    }
    if (y) {
        v.y0 = cy + (v.y0 - cy) * factor;
        v.y1 = cy + (v.y1 - cy) * factor;
    }
    SetView(v);
}

QString CPlotWidget::ReadoutAt(QPointF pos) {
    // Cleared first, so every early return leaves no stale crosshair; a heat page gets text but no
    // markers.
    m_markers.clear();
    m_readout.clear();
    if (m_page && m_page->heat && DataArea().contains(pos.toPoint())) {
        const QRect area = DataArea();
        m_readout = HeatReadout(*m_page, PlotXMap(m_view, area).PixelToValue(pos.x()),
                                PlotYMap(m_view, area, m_page->dDbFactor).PixelToValue(pos.y()));
        return m_readout;
    }
    if (!m_page || m_page->curves.empty() || !DataArea().contains(pos.toPoint()))
        return m_readout;
    const CPlotCurve& c = *m_page->curves[0];
    if (c.nCount == 0)
        return m_readout;
    const size_t i = SnapSample(*m_page, c, m_view, DataArea(), pos);
    m_readout = QStringLiteral("%1 = %2").arg(m_page->strXLabel).arg(c.X(i), 0, 'g', 8);
    for (const auto& curve : m_page->curves) {
        // Another run's curve is read at its sample nearest the page's own.
        const size_t j = curve->bOverlay ? NearestSample(*curve, c.X(i)) : i;
        if (j >= curve->nCount)
            continue;
        const double y = curve->Value(j);
        // A value the page leaves out (a phase of a bin too small to have one) reads as none.
        if (std::isnan(curve->pY[j])) {
            m_readout += QStringLiteral("   %1 = -").arg(curve->strName);
            continue;
        }
        m_readout += QStringLiteral("   %1 = %2").arg(curve->strName).arg(y, 0, 'g', 8);
        // Zero and negative values have no logarithm, so they are shown without the dB figure.
        if (m_view.yScale == EAxisScale::Db && y > 0.0)
            m_readout += QStringLiteral(" (%1 dB)")
                             .arg(AxisCoord(EAxisScale::Db, y, m_page->dDbFactor), 0, 'f', 2);
        m_markers.push_back({curve->X(j), curve->pY[j]});
    }
    m_readout += QStringLiteral("   [%1]").arg(static_cast<qulonglong>(i));
    return m_readout;
}

void CPlotWidget::UpdateReadout() {
    if (!m_pointer)
        return;
    // Kept because ReadoutAt overwrites m_readout; the callback runs only if the text differs.
    // This covers a view that changes under a resting cursor.
    const QString before = m_readout;
    ReadoutAt(*m_pointer);
    if (onReadout && m_readout != before)
        onReadout(m_readout);
}

void CPlotWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!m_page) {
        p.fillRect(rect(), Qt::white);
        return;
    }
    PaintPlot(p, rect(), *m_page, m_view, m_markers);
    const QRect area = DataArea();
    if (!m_markers.empty()) {
        // The crosshair through the snapped sample of the first curve.
        const QPointF at(XMap().ToPixel(m_markers[0].x), YMap().ToPixel(m_markers[0].y));
        // The snapped sample may lie outside the visible y range; clipping keeps its lines out of
        // the margins.
        p.setClipRect(area);
        p.setPen(QPen(QColor(90, 90, 90, 160), 0, Qt::DotLine));
        p.drawLine(QPointF(at.x(), area.top()), QPointF(at.x(), area.bottom()));
        p.drawLine(QPointF(area.left(), at.y()), QPointF(area.right(), at.y()));
        p.setClipping(false);
    }
    if (m_drag == EDrag::Zoom) {
        const QRectF r = QRectF(m_dragStart, m_dragNow).normalized();
        p.setPen(QPen(QColor(0, 0, 0), 1, Qt::DotLine));
        p.setBrush(QColor(0, 90, 180, 40));
        // The band the release will zoom to: full height when y will not be zoomed.
        QRectF band = r;
        if (!RectZoomsY(r, area))
            band = QRectF(r.left(), area.top(), r.width(), area.height());
        // Builds on the band as the y test left it, so a rectangle too small both ways covers the
        // whole area, and its release changes nothing.
        if (!RectZoomsX(r, area))
            band = QRectF(area.left(), band.top(), area.width(), band.height());
        p.drawRect(band);
    }
}

bool CPlotWidget::RectZoomsX(const QRectF& r, const QRect& area) {
    // One percent of the width, but at least 6 pixels: 8 for an area 800 wide, 6 for one of 600 or
    // less.
    return r.width() >= std::max(6.0, area.width() / 100.0);
}

bool CPlotWidget::RectZoomsY(const QRectF& r, const QRect& area) {
    // A nearly horizontal band (a few pixels high) means an x range.
    return r.height() >= std::max(12.0, area.height() / 20.0);
}

void CPlotWidget::wheelEvent(QWheelEvent* e) {
    // Qt reports 120 units for a usual wheel notch. One notch forward scales by 0.8, one back by
    // 1.25, and finer devices give fractions. With Shift and Ctrl together neither axis is scaled.
    const double steps = e->angleDelta().y() / 120.0;
    const Qt::KeyboardModifiers m = e->modifiers();
    if (steps != 0.0)
        ZoomAt(e->position(), std::pow(0.8, steps), !(m & Qt::ShiftModifier),
               !(m & Qt::ControlModifier));
    e->accept();
}

void CPlotWidget::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::BackButton) {
        Back();
        return;
    }
    if (e->button() == Qt::ForwardButton) {
        Forward();
        return;
    }
    const bool pan = e->button() == Qt::MiddleButton ||
                     (e->button() == Qt::LeftButton && (e->modifiers() & Qt::ShiftModifier));
    if (pan)
        m_drag = EDrag::Pan;
    else if (e->button() == Qt::LeftButton)
        m_drag = EDrag::Zoom;
    else
        return;
    m_dragStart = m_dragNow = e->position();
    m_dragView = m_view;
}

void CPlotWidget::mouseMoveEvent(QMouseEvent* e) {
    m_dragNow = e->position();
    // Set before ApplyView below, whose UpdateReadout reads the readout at m_pointer.
    m_pointer = e->position();
    if (m_drag == EDrag::Pan) {
        // Shift the window by the drag, measured on the window at the press.
        const QRect area = DataArea();
        const CPlotView& v0 = m_dragView;
        CPlotView v = v0;
        const double dx = (m_dragNow.x() - m_dragStart.x()) / std::max(1, area.width());
        const double dy = (m_dragNow.y() - m_dragStart.y()) / std::max(1, area.height());
        // Dragging 80 pixels right on a width of 800 moves 0 to 100 to -10 to 90, before bounding.
        // The y signs are opposite because pixel rows grow downwards.
        v.x0 -= dx * (v0.x1 - v0.x0);
        v.x1 -= dx * (v0.x1 - v0.x0);
        v.y0 += dy * (v0.y1 - v0.y0);
        v.y1 += dy * (v0.y1 - v0.y0);
        ApplyView(v);
    }
    // During a pan ApplyView has already reported the new text, so this comparison avoids a second
    // call for it.
    const QString before = m_readout;
    ReadoutAt(e->position());
    if (onReadout && m_readout != before)
        onReadout(m_readout);
    update();
}

void CPlotWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (m_drag == EDrag::Zoom) {
        m_dragNow = e->position();
        const QRectF r = QRectF(m_dragStart, m_dragNow).normalized();
        const QRect area = DataArea();
        const CAxisMap xm = XMap(), ym = YMap();
        CPlotView v = m_view;
        const bool zx = RectZoomsX(r, area), zy = RectZoomsY(r, area);
        if (zx) {
            v.x0 = xm.PixelToCoord(r.left());
            v.x1 = xm.PixelToCoord(r.right());
        }
        if (zy) {
            // The rectangle's bottom is the lower y bound, as pixel rows grow downwards. An axis
            // that is not zoomed keeps its current bounds.
            v.y0 = ym.PixelToCoord(r.bottom());
            v.y1 = ym.PixelToCoord(r.top());
        }
        m_drag = EDrag::None;
        if (zx || zy)
            SetView(v);
    } else if (m_drag == EDrag::Pan) {
        // The whole drag is one step of the history.
        const CPlotView now = m_view;
        // Puts back the view from the press, so that SetView records that one; otherwise it would
        // compare the final view with itself and record nothing.
        m_view = m_dragView;
        m_drag = EDrag::None;
        SetView(now);
    }
    m_drag = EDrag::None;
    update();
}

void CPlotWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    // The release that follows a double-click then finds no drag and leaves the home view alone.
    m_drag = EDrag::None;
    if (e->button() == Qt::LeftButton)
        Home();
}

void CPlotWidget::leaveEvent(QEvent*) {
    // Off the plot the readout would name a sample nobody points at.
    m_pointer.reset();
    m_markers.clear();
    m_readout.clear();
    if (onReadout)
        onReadout(m_readout);
    update();
}

void CPlotWidget::contextMenuEvent(QContextMenuEvent* e) {
    if (onContextMenu)
        onContextMenu(e->globalPos());
    e->accept();
}
