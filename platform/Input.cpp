// Input: the key state, the mouse position, capture, activation, focus, leave tracking, and
// whether a window takes dropped files and shows tooltips.
#include <QApplication>
#include <QCursor>
#include <QWidget>

#include "WndImpl.h"

namespace {
// The modifier keys as last handed to AfxNoteKeyModifiers. GetKeyState answers from this copy and
// does not ask the keyboard, so its answer is as fresh as the last note.
Qt::KeyboardModifiers g_keyMods;
QPoint g_lastGlobal; // where the mouse was at the last mouse event
bool g_haveLastGlobal = false;
} // namespace

short GetKeyState(int nVirtKey) {
    Qt::KeyboardModifiers mods = g_keyMods;
    switch (nVirtKey) {
    case VK_SHIFT:
        // -128 is 0xFF80 as a short: the high bit says "down" for callers that test the sign or
        // 0x8000, and the low toggle bit stays 0.
        return (mods & Qt::ShiftModifier) ? -128 : 0;
    case VK_CONTROL:
        return (mods & Qt::ControlModifier) ? -128 : 0;
    case VK_MENU:
        return (mods & Qt::AltModifier) ? -128 : 0;
    default:
        return 0;
    }
}

void AfxNoteKeyModifiers(Qt::KeyboardModifiers mods) {
    g_keyMods = mods;
}
void AfxNoteMousePos(QPoint global) {
    g_lastGlobal = global;
    g_haveLastGlobal = true;
}
QPoint AfxLastMousePos() {
    // Until a mouse event has been noted the stored point is just (0,0), so the real cursor is
    // asked instead.
    return g_haveLastGlobal ? g_lastGlobal : QCursor::pos();
}

void CWnd::DragAcceptFiles(BOOL bAccept) {
    AfxWindow* a = GetAfxWindow();
    if (!a || !a->Widget())
        return;
    a->m_acceptFiles = bAccept != FALSE;
    a->Widget()->setAcceptDrops(a->m_acceptFiles);
}

BOOL CWnd::EnableToolTips(BOOL bEnable) {
    AfxWindow* a = GetAfxWindow();
    if (!a)
        return FALSE;
    // The result is the earlier setting, so FALSE means either no window or tooltips that were
    // off.
    const BOOL old = a->m_toolTips;
    a->m_toolTips = bEnable != FALSE;
    return old;
}

// ---- Cursor, capture, activation and focus -------------------------------------------------
BOOL GetCursorPos(LPPOINT lpPoint) {
    const QPoint p = QCursor::pos();
    lpPoint->x = p.x(), lpPoint->y = p.y();
    return TRUE;
}

BOOL ReleaseCapture() {
    if (QWidget* g = QWidget::mouseGrabber())
        g->releaseMouse();
    return TRUE;
}

BOOL SetForegroundWindow(HWND hWnd) {
    AfxWindow* a = AfxWindow::FromHandle(hWnd);
    if (!a || !a->Widget())
        return FALSE;
    // A child's handle raises and activates the top-level window that holds it.
    QWidget* w = a->Widget()->window();
    w->raise();
    w->activateWindow();
    return TRUE;
}

HWND GetForegroundWindow() {
    AfxWindow* a = AfxWindow::FromWidget(QApplication::activeWindow());
    return a ? a->Handle() : nullptr;
}

HWND GetFocus() {
    AfxWindow* a = AfxWindow::FromWidget(QApplication::focusWidget());
    return a ? a->Handle() : nullptr;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT t) {
    AfxWindow* a = t ? AfxWindow::FromHandle(t->hwndTrack) : nullptr;
    if (!a)
        return FALSE;
    // TME_LEAVE alone arms the leave notice, TME_LEAVE with TME_CANCEL disarms it; without
    // TME_LEAVE the setting stays and the call still returns TRUE.
    if (t->dwFlags & TME_LEAVE)
        a->m_trackLeave = !(t->dwFlags & TME_CANCEL);
    return TRUE;
}
