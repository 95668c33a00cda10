// Helpers of the toolkit's window tests: widgets behind windows, pictures, events.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <functional>

#include "Afx.h"
#include "WndImpl.h"

inline QWidget* WidgetOf(HWND h) {
    AfxWindow* a = AfxWindow::FromHandle(h);
    return a ? a->Widget() : nullptr;
}
inline QWidget* WidgetOf(const CWnd* w) { return w ? WidgetOf(w->m_hWnd) : nullptr; }

inline bool PumpUntil(const std::function<bool()>& cond, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}
inline void Pump(int ms = 20) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

inline void Activate(QWidget* w) {
    QWidget* top = w->window();
    top->show();
    top->activateWindow();
    QApplication::setActiveWindow(top);
    (void)QTest::qWaitForWindowActive(top, 1000);
}

// What the widget shows, painted as it paints itself.
inline QImage Picture(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

inline QRgb Qrgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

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
