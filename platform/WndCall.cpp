#include "WndCall.h"

#include "WinApp.h"
#include "WndImpl.h"

// The layer's blocking call on a window's thread (Message.cpp).
LRESULT CallOnWindowThread(HWND hWnd, const std::function<LRESULT(AfxWindow*)>& call);

BOOL AfxCallInWindowThread(HWND hWnd, const std::function<void()>& fn) {
    if (AfxIsUiThread()) {
        if (!::IsWindow(hWnd))
            return FALSE;
        fn();
        return TRUE;
    }
    // 0 comes back when the window is gone before the call ran.
    return CallOnWindowThread(hWnd,
                              [&fn](AfxWindow*) -> LRESULT {
                                  fn();
                                  return 1;
                              }) != 0
               ? TRUE
               : FALSE;
}
