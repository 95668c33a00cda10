// The interactive plot: wheel and rectangle zoom, pan, home on double-click, the readout.
#include "PlotWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

CPlotWidget::CPlotWidget(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setMinimumSize(320, 220);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
}

void CPlotWidget::SetPage(std::unique_ptr<CPlotPage> page, EAxisScale xScale, EAxisScale yScale) {
    m_page = std::move(page);
    m_view = HomeView(*m_page, xScale, yScale);
    m_markers.clear();
    update();
}

void CPlotWidget::SetView(const CPlotView& view) {
    if (!(view.x1 > view.x0) || !(view.y1 > view.y0) || !std::isfinite(view.x0 + view.x1) ||
        !std::isfinite(view.y0 + view.y1))
        return;
    m_view = view;
    update();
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
    if (half >= (home.x1 - home.x0) / 2.0 * 0.999)
        half /= 10.0;
    v.x0 = c - half;
    v.x1 = c + half;
    SetView(v);
}

CAxisMap CPlotWidget::YMap() const {
    return PlotYMap(m_view, DataArea(), m_page ? m_page->dDbFactor : 20.0);
}

void CPlotWidget::ZoomAt(QPointF pos, double factor) {
    const CAxisMap xm = XMap(), ym = YMap();
    const double cx = xm.PixelToCoord(pos.x()), cy = ym.PixelToCoord(pos.y());
    CPlotView v = m_view;
    v.x0 = cx + (v.x0 - cx) * factor;
    v.x1 = cx + (v.x1 - cx) * factor;
    v.y0 = cy + (v.y0 - cy) * factor;
    v.y1 = cy + (v.y1 - cy) * factor;
    // Not closer than a few samples' width nor in below rounding.
    if (v.x1 - v.x0 < 1e-12 * std::max(1.0, std::fabs(cx)) || v.y1 - v.y0 < 1e-300)
        return;
    SetView(v);
}

QString CPlotWidget::ReadoutAt(QPointF pos) {
    m_markers.clear();
    m_readout.clear();
    if (!m_page || m_page->curves.empty() || !DataArea().contains(pos.toPoint()))
        return m_readout;
    const CPlotCurve& c = *m_page->curves[0];
    if (c.nCount == 0)
        return m_readout;
    const double x = AxisValue(m_view.xScale, XMap().PixelToCoord(pos.x()));
    const size_t i = NearestSample(c, x);
    m_readout = QStringLiteral("%1 = %2").arg(m_page->strXLabel).arg(c.X(i), 0, 'g', 8);
    for (const auto& curve : m_page->curves) {
        if (i >= curve->nCount)
            continue;
        const double y = curve->Value(i);
        m_readout += QStringLiteral("   %1 = %2").arg(curve->strName).arg(y, 0, 'g', 8);
        if (m_view.yScale == EAxisScale::Db && y > 0.0)
            m_readout += QStringLiteral(" (%1 dB)")
                             .arg(AxisCoord(EAxisScale::Db, y, m_page->dDbFactor), 0, 'f', 2);
        m_markers.push_back({curve->X(i), y});
    }
    m_readout += QStringLiteral("   [%1]").arg(static_cast<qulonglong>(i));
    return m_readout;
}

void CPlotWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!m_page) {
        p.fillRect(rect(), Qt::white);
        return;
    }
    PaintPlot(p, rect(), *m_page, m_view, m_markers);
    if (m_drag == EDrag::Zoom) {
        p.setPen(QPen(QColor(0, 0, 0), 1, Qt::DotLine));
        p.setBrush(QColor(0, 90, 180, 40));
        p.drawRect(QRectF(m_dragStart, m_dragNow).normalized());
    }
}

void CPlotWidget::wheelEvent(QWheelEvent* e) {
    const double steps = e->angleDelta().y() / 120.0;
    if (steps != 0.0)
        ZoomAt(e->position(), std::pow(0.8, steps));
    e->accept();
}

void CPlotWidget::mousePressEvent(QMouseEvent* e) {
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
    if (m_drag == EDrag::Pan) {
        // Shift the window by the drag, measured on the window at the press.
        const QRect area = DataArea();
        const CPlotView& v0 = m_dragView;
        CPlotView v = v0;
        const double dx = (m_dragNow.x() - m_dragStart.x()) / std::max(1, area.width());
        const double dy = (m_dragNow.y() - m_dragStart.y()) / std::max(1, area.height());
        v.x0 -= dx * (v0.x1 - v0.x0);
        v.x1 -= dx * (v0.x1 - v0.x0);
        v.y0 += dy * (v0.y1 - v0.y0);
        v.y1 += dy * (v0.y1 - v0.y0);
        SetView(v);
    } else if (m_drag == EDrag::Zoom) {
        update();
    }
    ReadoutAt(e->position());
    if (onReadout)
        onReadout(m_readout);
    update();
}

void CPlotWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (m_drag == EDrag::Zoom) {
        m_dragNow = e->position();
        const QRectF r = QRectF(m_dragStart, m_dragNow).normalized();
        const CAxisMap xm = XMap(), ym = YMap();
        CPlotView v = m_view;
        if (r.width() >= 3.0) {
            v.x0 = xm.PixelToCoord(r.left());
            v.x1 = xm.PixelToCoord(r.right());
        }
        if (r.height() >= 3.0) {
            v.y0 = ym.PixelToCoord(r.bottom());
            v.y1 = ym.PixelToCoord(r.top());
        }
        m_drag = EDrag::None;
        SetView(v);
    }
    m_drag = EDrag::None;
    update();
}

void CPlotWidget::mouseDoubleClickEvent(QMouseEvent*) {
    m_drag = EDrag::None;
    Home();
}

void CPlotWidget::leaveEvent(QEvent*) {
    m_markers.clear();
    update();
}
