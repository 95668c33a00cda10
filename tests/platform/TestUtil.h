// Helpers shared by the platform tests: pumping events, finding widgets, clicking through windows.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "Afx.h"
#include "WndImpl.h"

inline QWidget* WidgetOf(HWND h) {
    AfxWindow* a = AfxWindow::FromHandle(h);
    return a ? a->Widget() : nullptr;
}
inline QWidget* WidgetOf(const CWnd* w) {
    return w ? WidgetOf(w->m_hWnd) : nullptr;
}

// Processes events until cond holds or the time runs out; returns cond().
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

// Makes the window of w the active one, so focus changes are delivered.
inline void Activate(QWidget* w) {
    QWidget* top = w->window();
    top->show();
    top->activateWindow();
    QApplication::setActiveWindow(top);
    (void)QTest::qWaitForWindowActive(top, 1000);
}

// A click as a user makes it: through the window, so modality applies.
inline void ClickThroughWindow(QWidget* w, Qt::MouseButton button = Qt::LeftButton) {
    QWidget* top = w->window();
    const QPoint p = w->mapTo(top, w->rect().center());
    QTest::mouseClick(top->windowHandle(), button, Qt::NoModifier, p);
}
