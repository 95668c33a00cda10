// Taking paths apart. '\' and '/' both separate folders, and a drive "X:" is recognised only at
// the start. The text is stepped by characters of the code page (the active one, UTF-8, unless
// given), so a trail byte of a double-byte character is never taken for a separator. Each part
// has the run time's fixed buffer (drive 3, folder 256, title 256 characters with the
// terminator); a part that does not fit gives the empty text rather than a cut one.
#pragma once

#include "AfxString.h"
#include "AfxTypes.h"
#include "MbString.h"

// "C:" of "C:\data\wave.txt".
CString GetPathDrive(CString path, UINT codePage = CP_ACP);
// "\data\" of "C:\data\wave.txt": up to and including the last separator.
CString GetPathDir(CString path, UINT codePage = CP_ACP);
// "wave" of "C:\data\wave.txt": the file name without folder and extension.
CString GetPathTitle(CString path, UINT codePage = CP_ACP);
// Drive followed by folder: "C:\data\"; empty for a bare file name.
CString GetPathFolder(CString path, UINT codePage = CP_ACP);

// The text without its trailing backslashes; only a whole backslash character is cut, never the
// second byte of a double-byte character.
CString TrimTrailingBackslashes(CString text, UINT codePage = CP_ACP);
