// AfxMessageBox: message boxes, also from worker threads without blocking the dialog.
#pragma once

#include <functional>

#include "AfxTypes.h"
#include "WinDefs.h"

// Shows a message box and returns IDOK, IDYES, IDNO or IDCANCEL. From a worker thread the box
// is shown on the user-interface thread without disabling the windows behind it, and the
// worker waits for the answer.
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = -1);

// Replaces the boxes by a function that answers them (tests, the headless batch program);
// an empty function restores the real boxes. The handler runs on the calling thread.
using AfxMessageBoxHandler = std::function<int(const char* text, UINT type)>;
void AfxSetMessageBoxHandler(AfxMessageBoxHandler handler);

// Ends every box that a worker is waiting on, as if it had been closed without a button (IDNO
// for MB_YESNO, IDCANCEL otherwise). For a window that closes while its worker asks.
void AfxDismissWorkerMessageBoxes();
