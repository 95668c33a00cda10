// Input method: closing it for a window turns input-method composition off for that widget.
#pragma once

#include "AfxTypes.h"

HIMC ImmGetContext(HWND hWnd);
BOOL ImmReleaseContext(HWND hWnd, HIMC hIMC);
BOOL ImmSetOpenStatus(HIMC hIMC, BOOL fOpen);
BOOL ImmGetOpenStatus(HIMC hIMC);
