// Libraries loaded by name at run time.
#pragma once

#include "AfxTypes.h"

// Loads the shared library of that name (searched the platform's way); null when there is none.
HMODULE LoadLibraryA(LPCSTR lpLibFileName);
// The address of an exported function, or null.
void* GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
BOOL FreeLibrary(HMODULE hModule);
