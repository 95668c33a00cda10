// Helpers of the toolkit's picture tests (beside the platform tests' helpers): pictures of
// widgets, colours, mouse events.
#pragma once

#include <QImage>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "../platform/TestUtil.h"

// What the widget shows, painted as it paints itself.
inline QImage Picture(QWidget* w) {
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline QRgb Qrgb(COLORREF c) {
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// A mouse movement over the widget, with the buttons and keys given.
inline void MoveMouse(QWidget* w, QPoint local, Qt::MouseButtons buttons = Qt::NoButton,
                      Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent e(QEvent::MouseMove, QPointF(local), QPointF(w->mapToGlobal(local)), Qt::NoButton,
                  buttons, mods);
    QApplication::sendEvent(w, &e);
}
inline void LeaveMouse(QWidget* w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

// The dialogs' background.
constexpr COLORREF kBack = RGB(220, 230, 198);

// How a caption is drawn: every pixel that is not background lies between the background and
// the caption colour, and the strongest reaches most of the way.
inline ::testing::AssertionResult CaptionIn(const QImage& image, QRect area, COLORREF colour,
                                            COLORREF back = kBack) {
    const QRgb bg = Qrgb(back), c = Qrgb(colour);
    int inked = 0;
    double strongest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (p == bg)
                continue;
            // The share t of the caption colour that best explains the pixel.
            const int channels[3][3] = {{qRed(bg), qRed(c), qRed(p)},
                                        {qGreen(bg), qGreen(c), qGreen(p)},
                                        {qBlue(bg), qBlue(c), qBlue(p)}};
            double num = 0, den = 0;
            for (const auto& ch : channels) {
                num += double(ch[2] - ch[0]) * (ch[1] - ch[0]);
                den += double(ch[1] - ch[0]) * (ch[1] - ch[0]);
            }
            const double t = den > 0 ? num / den : 0;
            for (const auto& ch : channels)
                if (std::abs(ch[0] + t * (ch[1] - ch[0]) - ch[2]) > 4)
                    return ::testing::AssertionFailure()
                           << "pixel " << x << "," << y << " is not between background and "
                           << "the caption colour";
            ++inked;
            strongest = std::max(strongest, t);
        }
    if (inked < 10 || strongest < 0.6)
        return ::testing::AssertionFailure() << inked << " pixels, strongest " << strongest;
    return ::testing::AssertionSuccess();
}

// Two pictures alike pixel for pixel; otherwise where they differ.
inline ::testing::AssertionResult SameImage(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << "sizes " << a.width() << "x" << a.height()
                                             << " and " << b.width() << "x" << b.height();
    int n = 0;
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++n;
                box |= QRect(x, y, 1, 1);
            }
    if (n == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << n << " pixels differ within (" << box.left() << "," << box.top() << ")-("
           << box.right() << "," << box.bottom() << "), first " << std::hex
           << a.pixel(box.topLeft()) << " vs " << b.pixel(box.topLeft());
}
