// The running executable's file.
#pragma once

#include "AfxTypes.h"

// Full path of the running executable (from /proc/self/exe) into out. Only the executable
// itself is known: a non-null module gives 0. A path that does not fit is cut to size-1
// characters and terminated, and the result is then size. Otherwise the length without the
// terminator; 0 on failure.
DWORD GetModuleFileNameA(const void* module, LPSTR out, DWORD size);
