// The running executable, its version text, and opening documents through the shell.
#pragma once

#include "AfxString.h"
#include "AfxTypes.h"

// Full path of the running executable, without trailing backslashes. Not cut to 259
// characters: a cut path would name another file.
CString GetModulePath();
// Folder of the running executable, ending in '/' (the separator of this platform's paths);
// empty when it cannot be found or is longer than the folder buffer.
CString GetModuleDir();

// "major.minor" followed directly by the third component ("%d.%d%d": 2.0.3.1 gives "2.03") of
// the file version in the executable's version block; empty without one.
CString GetFileVersionText(CString modulePath);

// Opens the path or address with the desktop's opener on a short-lived thread of below-normal
// priority that owns a copy of the text, and returns at once; the caller's text may go away.
// TRUE when the thread was started. Failures of the opener are silent.
BOOL ShellOpenAsync(const CString& text);
