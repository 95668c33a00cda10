// The interactive plot of one page: wheel zoom about the cursor, rectangle zoom with the
// left button, pan with the middle button (or Shift and the left), double-click for the
// whole page, and a readout of the sample nearest to the cursor.
#pragma once

#include <QPoint>
#include <QWidget>
#include <functional>
#include <memory>

#include "PlotPage.h"
#include "PlotPainter.h"

class CPlotWidget : public QWidget {
public:
    explicit CPlotWidget(QWidget* parent = nullptr);

    // Shows page on the given axes, on its whole range.
    void SetPage(std::unique_ptr<CPlotPage> page, EAxisScale xScale, EAxisScale yScale);
    const CPlotPage* Page() const { return m_page.get(); }
    const CPlotView& View() const { return m_view; }
    void SetView(const CPlotView& view);
    void Home();
    // Centres the x window on the value x; from the whole range it also zooms in to a tenth.
    void CentreOn(double x);
    // Scales the window by factor (< 1 zooms in) about the pixel position.
    void ZoomAt(QPointF pos, double factor);
    // The readout for a pixel position: the nearest sample's x and y with their units.
    QString ReadoutAt(QPointF pos);
    QString Readout() const { return m_readout; }

    // Called with the readout text whenever it changes.
    std::function<void(const QString&)> onReadout;

    QSize sizeHint() const override { return QSize(820, 520); }

protected:
    void paintEvent(QPaintEvent*) override;
    void wheelEvent(QWheelEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent*) override;

private:
    enum class EDrag { None, Zoom, Pan };

    QRect DataArea() const { return PlotDataArea(rect()); }
    CAxisMap XMap() const { return PlotXMap(m_view, DataArea()); }
    CAxisMap YMap() const;

    std::unique_ptr<CPlotPage> m_page;
    CPlotView m_view;
    EDrag m_drag = EDrag::None;
    QPointF m_dragStart, m_dragNow;
    CPlotView m_dragView;
    std::vector<CPlotMarker> m_markers;
    QString m_readout;
};
