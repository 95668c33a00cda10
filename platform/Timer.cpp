// Time and timers: Sleep, the tick count, and a window's WM_TIMER timers on Qt timers.
#include <QTimer>
#include <chrono>
#include <thread>

#include "WndImpl.h"

// Pauses threads, counts milliseconds and turns Qt timer ticks into WM_TIMER messages. SetTimer
// and KillTimer share no table: both find a timer among the window's direct children by the name
// made from its identifier.
void Sleep(DWORD milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

DWORD GetTickCount() {
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so the count wraps to 0 after about 49.7 days.
    return static_cast<DWORD>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void*) {
    AfxWindow* a = GetAfxWindow();
    if (!a)
        return 0;
    const QString name = QStringLiteral("afxTimer%1").arg(nIDEvent);
    // Setting an identifier again replaces its running timer, so it does not tick twice.
    delete a->findChild<QTimer*>(name, Qt::FindDirectChildrenOnly);
    auto* timer = new QTimer(a);
    timer->setObjectName(name);
    HWND h = m_hWnd;
    QObject::connect(timer, &QTimer::timeout, a,
                     [h, nIDEvent] { ::SendMessage(h, WM_TIMER, nIDEvent, 0); });
    timer->start(static_cast<int>(nElapse));
    return nIDEvent;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
    AfxWindow* a = GetAfxWindow();
    if (!a)
        return FALSE;
    QTimer* t = a->findChild<QTimer*>(QStringLiteral("afxTimer%1").arg(nIDEvent),
                                      Qt::FindDirectChildrenOnly);
    delete t;
    return t != nullptr;
}
