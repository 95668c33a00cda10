// Input method: turning it off for a widget disables input-method composition there.
#include "Ime.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QWidget>

#include "WndImpl.h"

HIMC ImmGetContext(HWND hWnd) {
    return AfxWindow::FromHandle(hWnd) ? reinterpret_cast<HIMC>(hWnd) : nullptr;
}
BOOL ImmReleaseContext(HWND, HIMC) {
    return TRUE;
}

BOOL ImmSetOpenStatus(HIMC hIMC, BOOL fOpen) {
    AfxWindow* a = AfxWindow::FromHandle(reinterpret_cast<HWND>(hIMC));
    if (!a || !a->Widget())
        return FALSE;
    QWidget* w = a->Widget();
    if (!fOpen && w->hasFocus())
        QGuiApplication::inputMethod()->commit(); // what was composed so far is kept
    w->setAttribute(Qt::WA_InputMethodEnabled, fOpen != FALSE);
    if (w->hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    return TRUE;
}

BOOL ImmGetOpenStatus(HIMC hIMC) {
    AfxWindow* a = AfxWindow::FromHandle(reinterpret_cast<HWND>(hIMC));
    return a && a->Widget() && a->Widget()->testAttribute(Qt::WA_InputMethodEnabled);
}
