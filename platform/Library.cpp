// Libraries loaded by name at run time, over dlopen and dlsym.
#include "Library.h"

#include <dlfcn.h>

HMODULE LoadLibraryA(LPCSTR lpLibFileName) {
    if (!lpLibFileName || !*lpLibFileName)
        return nullptr;
    return reinterpret_cast<HMODULE>(dlopen(lpLibFileName, RTLD_NOW | RTLD_LOCAL));
}

void* GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    if (!hModule || !lpProcName)
        return nullptr;
    return dlsym(reinterpret_cast<void*>(hModule), lpProcName);
}

BOOL FreeLibrary(HMODULE hModule) {
    return hModule && dlclose(reinterpret_cast<void*>(hModule)) == 0 ? TRUE : FALSE;
}
