// Notification-area icons on the desktop's system tray (QSystemTrayIcon).
#include "TrayIcon.h"

#include <QApplication>
#include <QIcon>
#include <QSystemTrayIcon>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "QueuedCall.h"
#include "WinApp.h"
#include "WinDefs.h"
#include "Wnd.h"
#include "WndCall.h"
#include "WndImpl.h"

namespace {
// The record's older form: a tip of 64 characters and no balloon.
constexpr DWORD kV1Size = 88;

using IconKey = std::pair<HWND, UINT>;
// Holds the live icons; each entry owns its QSystemTrayIcon, so erasing the entry destroys the
// icon. No lock guards the map: reach it through NotifyOnUi, which Shell_NotifyIconA hands over to
// the window's thread when called from a worker.
std::map<IconKey, std::unique_ptr<QSystemTrayIcon>>& Icons() {
    static std::map<IconKey, std::unique_ptr<QSystemTrayIcon>> icons;
    return icons;
}

// strnlen stops at the field's end, so a field filled to its last byte without a terminator is not
// read beyond; the std::string copy supplies the terminator.
QString FieldText(const char* field, size_t size) {
    return AfxQ(std::string(field, strnlen(field, size)).c_str());
}

// Changes just the parts whose flag is set in uFlags, so a modify that carries only NIF_TIP leaves
// the picture and the click handler as they were.
void Apply(QSystemTrayIcon* icon, const NOTIFYICONDATAA& data) {
    const bool v2 = data.cbSize >= NOTIFYICONDATAA_V2_SIZE;
    if (data.uFlags & NIF_ICON)
        icon->setIcon(AfxIconOf(data.hIcon));
    if (data.uFlags & NIF_TIP)
        icon->setToolTip(FieldText(data.szTip, v2 ? sizeof(data.szTip) : 64));
    if (data.uFlags & NIF_MESSAGE) {
        // Drops the earlier handler first; otherwise each further NIF_MESSAGE would add another
        // connection and one click would post several messages.
        QObject::disconnect(icon, &QSystemTrayIcon::activated, nullptr, nullptr);
        // The lambda runs long after the caller's record is gone, so it captures copies of these
        // values and no reference to data.
        const HWND hWnd = data.hWnd;
        const UINT id = data.uID, message = data.uCallbackMessage;
        QObject::connect(icon, &QSystemTrayIcon::activated,
                         [hWnd, id, message](QSystemTrayIcon::ActivationReason reason) {
                             const UINT mouse = reason == QSystemTrayIcon::DoubleClick
                                                    ? WM_LBUTTONDBLCLK
                                                : reason == QSystemTrayIcon::Context ? WM_RBUTTONUP
                                                                                     : WM_LBUTTONUP;
                             ::PostMessage(hWnd, message, id, static_cast<LPARAM>(mouse));
                         });
    }
    if (v2 && (data.uFlags & NIF_INFO) && data.szInfo[0]) {
        // The whole value is compared, not single bits: 0x2 gives the warning picture, but 0x12
        // matches nothing and gives NoIcon.
        const auto kind = data.dwInfoFlags == NIIF_WARNING ? QSystemTrayIcon::Warning
                          : data.dwInfoFlags == NIIF_ERROR ? QSystemTrayIcon::Critical
                          : data.dwInfoFlags == NIIF_INFO  ? QSystemTrayIcon::Information
                                                           : QSystemTrayIcon::NoIcon;
        // The shell keeps a balloon between 10 and 30 seconds.
        const int ms = static_cast<int>(std::clamp<UINT>(data.uTimeout, 10000, 30000));
        icon->showMessage(FieldText(data.szInfoTitle, sizeof(data.szInfoTitle)),
                          FieldText(data.szInfo, sizeof(data.szInfo)), kind, ms);
    }
}

BOOL NotifyOnUi(DWORD dwMessage, const NOTIFYICONDATAA& data) {
    auto& icons = Icons();
    const IconKey key{data.hWnd, data.uID};
    auto it = icons.find(key);
    switch (dwMessage) {
    case NIM_ADD: {
        // An icon already present is refused and left unchanged; the caller has to use NIM_MODIFY
        // for it.
        if (it != icons.end() || !QSystemTrayIcon::isSystemTrayAvailable())
            return FALSE;
        auto icon = std::make_unique<QSystemTrayIcon>();
        Apply(icon.get(), data);
        icon->show();
        // The map takes ownership; left in the local pointer, the icon would vanish at the end of
        // this case.
        icons.emplace(key, std::move(icon));
        return TRUE;
    }
    case NIM_MODIFY:
        if (it == icons.end())
            return FALSE;
        Apply(it->second.get(), data);
        return TRUE;
    case NIM_DELETE:
        if (it == icons.end())
            return FALSE;
        // Destroying the icon takes it off the tray and ends its connection, so later clicks post
        // nothing.
        icons.erase(it);
        return TRUE;
    default:
        return FALSE;
    }
}
} // namespace

BOOL AfxIsNotifyAreaAvailable() {
    // The cast gives null both without an application object and with a plain QCoreApplication;
    // the tray classes need the widget application.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return FALSE;
    return QSystemTrayIcon::isSystemTrayAvailable() ? TRUE : FALSE;
}

BOOL Shell_NotifyIconA(DWORD dwMessage, PNOTIFYICONDATAA lpData) {
    if (!lpData || lpData->cbSize < kV1Size)
        return FALSE;
    // Without an application (e.g. at process exit) there is no icon to add or remove.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return FALSE;
    const NOTIFYICONDATAA data = *lpData;
    if (AfxIsUiThread())
        return NotifyOnUi(dwMessage, data);
    // From a worker: on the thread of the icon's window, while the caller waits (FALSE when the
    // window is gone).
    BOOL result = FALSE;
    // Capturing by reference relies on that wait, because data and result live on this stack
    // frame.
    AfxCallInWindowThread(data.hWnd, [&] { result = NotifyOnUi(dwMessage, data); });
    return result;
}
