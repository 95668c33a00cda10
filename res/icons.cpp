// Icons: 128 the program icon (32 and 16 pixels), 136 the OK button's icon (32 pixels).
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <iterator>

#include "ProgramIconDrawing.h"
#include "QuavioResources.h"
#include "Resources.h"

namespace {
// The program icon.
QPixmap ProgramIcon(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    PaintProgramIcon(p, size);
    return pm;
}

// The OK icon: a green tick in a circle.
QPixmap OkIcon(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 150, 60));
    // The inset of 1 keeps the smoothed edge inside the pixmap: at size 32 the circle spans 1 to
    // 31.
    p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    QPen pen(Qt::white, size / 8.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    // Fractions of the size keep the tick's shape at any size; at 32 it runs (8.64, 16.64),
    // (14.08, 22.4), (23.68, 10.24) with a pen 4 wide.
    const QPointF tick[] = {
        {size * 0.27, size * 0.52}, {size * 0.44, size * 0.70}, {size * 0.74, size * 0.32}};
    p.drawPolyline(tick, 3);
    return pm;
}

QIcon ProgramIconSet() {
    QIcon icon;
    // Each size is drawn on its own, so QIcon need not shrink the larger one.
    icon.addPixmap(ProgramIcon(16));
    icon.addPixmap(ProgramIcon(32));
    return icon;
}

QIcon OkIconSet() {
    QIcon icon;
    icon.addPixmap(OkIcon(32));
    return icon;
}

// The table holds functions, not icons, because a QPixmap cannot be made during static
// initialisation, before the QGuiApplication exists.
const AfxIconResource kIcons[] = {{128, ProgramIconSet}, {136, OkIconSet}};
} // namespace

void QuavioRegisterIcons() {
    AfxRegisterIcons(kIcons, static_cast<int>(std::size(kIcons)));
}
