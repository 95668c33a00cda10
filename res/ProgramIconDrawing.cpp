// The program icon's drawing, shared by the icon resource and the installed icon files.
#include "ProgramIconDrawing.h"

#include <QPainter>

// A spectrum of bars on the dialogs' pale green.
void PaintProgramIcon(QPainter& p, int size) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 90, 40), size / 16.0));
    p.setBrush(QColor(220, 230, 198));
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 6.0, size / 6.0);
    const double heights[] = {0.25, 0.7, 0.4, 0.85, 0.3, 0.55};
    const double w = (size - size / 4.0) / 6.0;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 90, 170));
    for (int i = 0; i < 6; ++i) {
        const double h = heights[i] * (size - size / 4.0);
        p.drawRect(QRectF(size / 8.0 + i * w + w * 0.15, size - size / 8.0 - h, w * 0.7, h));
    }
}
