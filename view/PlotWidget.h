// The interactive plot of one page: wheel zoom about the cursor (Ctrl: x only, Shift: y only),
// rectangle zoom with the left button, pan with the middle button (or Shift and the left),
// double-click for the whole page, a history of views (back and forward), and a readout with a
// crosshair that snaps to what the pixel column under the cursor shows.
#pragma once

#include <QPoint>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "PlotPage.h"
#include "PlotPainter.h"

class CPlotWidget : public QWidget {
public:
    explicit CPlotWidget(QWidget* parent = nullptr);

    // Shows page on the given axes, on its whole range.
    void SetPage(std::unique_ptr<CPlotPage> page, EAxisScale xScale, EAxisScale yScale);
    const CPlotPage* Page() const { return m_page.get(); }
    const CPlotView& View() const { return m_view; }
    // Shows view, kept within the data (BoundView); the view before it goes on the history.
    void SetView(const CPlotView& view);
    void Home();
    // Centres the x window on the value x (from the whole range zooming in to a tenth) and
    // fits y to what is then visible.
    void CentreOn(double x);
    // The y window fitted to the visible x range.
    void FitY();
    // Scales the window by factor (< 1 zooms in) about the pixel position, on x, y or both.
    void ZoomAt(QPointF pos, double factor, bool x = true, bool y = true);
    // The previous and next view of the history; false when there is none.
    bool Back();
    bool Forward();
    // The labelled peaks drawn on the page.
    void SetMarks(std::vector<CPlotMark> marks);
    // The readout for a pixel position: the snapped sample's x and y with their units.
    QString ReadoutAt(QPointF pos);
    QString Readout() const { return m_readout; }

    // Called with the readout text whenever it changes.
    std::function<void(const QString&)> onReadout;
    // Called with the global position of a right-click, for the context menu.
    std::function<void(QPoint)> onContextMenu;

    QSize sizeHint() const override { return QSize(820, 520); }

    // Whether a rectangle dragged in area zooms x and y: each needs a real extent on it.
    static bool RectZoomsX(const QRectF& r, const QRect& area);
    static bool RectZoomsY(const QRectF& r, const QRect& area);

protected:
    void paintEvent(QPaintEvent*) override;
    void wheelEvent(QWheelEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent*) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    enum class EDrag { None, Zoom, Pan };

    QRect DataArea() const { return PlotDataArea(rect()); }
    CAxisMap XMap() const { return PlotXMap(m_view, DataArea()); }
    CAxisMap YMap() const;
    // Shows view without touching the history; the readout follows at once.
    void ApplyView(const CPlotView& view);
    void UpdateReadout();
    // Moves along the history: the view now goes onto to, the last of from is shown.
    bool Step(std::vector<CPlotView>& from, std::vector<CPlotView>& to);

    std::unique_ptr<CPlotPage> m_page;
    CPlotView m_view;
    std::vector<CPlotView> m_back, m_forward;
    EDrag m_drag = EDrag::None;
    QPointF m_dragStart, m_dragNow;
    CPlotView m_dragView;
    std::vector<CPlotMarker> m_markers;
    std::optional<QPointF> m_pointer; // the cursor's position while it is over the plot
    QString m_readout;
};
