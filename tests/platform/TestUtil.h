// Helpers shared by the platform tests: pumping events, finding widgets, clicking through windows.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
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

// A drop of files from the desktop's file manager on a window: drag enter, then drop.
inline void DropFilesOn(QWidget* target, const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    data.setUrls(urls);
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}
