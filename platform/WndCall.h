// Running a piece of work on a window's thread while the caller waits, as a sent message does:
// the layer's one way to run code on the user-interface thread from another.
#pragma once

#include <functional>

#include "AfxTypes.h"

// Runs fn on the thread that owns the window: directly when called there, otherwise queued
// to that thread while the caller waits. FALSE, without running fn, when the window is gone
// (also when it goes away before the call was served).
BOOL AfxCallInWindowThread(HWND hWnd, const std::function<void()>& fn);
