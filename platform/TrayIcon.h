// Notification-area icons (Shell_NotifyIconA) on the desktop's system tray.
#pragma once

#include "AfxTypes.h"

constexpr DWORD NIM_ADD = 0x0;
constexpr DWORD NIM_MODIFY = 0x1;
constexpr DWORD NIM_DELETE = 0x2;
constexpr UINT NIF_MESSAGE = 0x01;
constexpr UINT NIF_ICON = 0x02;
constexpr UINT NIF_TIP = 0x04;
constexpr UINT NIF_INFO = 0x10;
constexpr DWORD NIIF_NONE = 0x0;
constexpr DWORD NIIF_INFO = 0x1;
constexpr DWORD NIIF_WARNING = 0x2;
constexpr DWORD NIIF_ERROR = 0x3;

// The record's size marker for the form with balloon fields (tip 128, balloon text 256,
// balloon title 64 characters). Handles are native pointers here, so sizeof differs from it.
constexpr DWORD NOTIFYICONDATAA_V2_SIZE = 488;

struct NOTIFYICONDATAA {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    char szTip[128];
    DWORD dwState;
    DWORD dwStateMask;
    char szInfo[256];
    UINT uTimeout;
    char szInfoTitle[64];
    DWORD dwInfoFlags;
};
using PNOTIFYICONDATAA = NOTIFYICONDATAA*;

// Adds, changes or removes the icon identified by (hWnd, uID). FALSE when the desktop has no
// notification area, for an unknown icon (modify, delete) and for an icon added twice. A click
// on the icon posts uCallbackMessage to hWnd with uID and the mouse message (WM_LBUTTONUP,
// WM_RBUTTONUP, WM_LBUTTONDBLCLK).
BOOL Shell_NotifyIconA(DWORD dwMessage, PNOTIFYICONDATAA lpData);
// Whether the desktop offers a notification area.
BOOL AfxIsNotifyAreaAvailable();
