// Opening a document or address with the desktop's opener (xdg-open).
#pragma once

#include "AfxTypes.h"

#include <cstdint>

// Results below or equal to 32 are failures, as the shell reports them.
constexpr std::intptr_t SE_ERR_FNF = 2;
constexpr std::intptr_t SE_ERR_OOM = 8;
constexpr std::intptr_t SE_ERR_NOASSOC = 31;

// Starts the opener with the file as its one argument, directly (no shell ever reads the text),
// and returns without waiting for it; the child is reaped in the background. Only the verb
// "open" (or none) is known, parameters and folder are not supported (SE_ERR_NOASSOC). A text
// that starts with '-' is passed as "./<text>" so the opener cannot take it for an option. The
// owner window plays no part. Returns a value above 32 when the opener was started.
std::intptr_t ShellExecuteA(const void* owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                            LPCSTR folder, int showCommand);

// Replaces the opener program (looked up in PATH unless it holds a '/'); NULL restores
// "xdg-open". For tests, which record the arguments the opener receives.
void SetShellOpenerProgram(LPCSTR program);

// Lowers the calling thread one step below the process's priority (nice + 1). Programs that
// this thread starts inherit it.
BOOL SetCurrentThreadBelowNormal();
