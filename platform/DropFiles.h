// Files dropped from the desktop: the drop handle of WM_DROPFILES and its queries.
#pragma once

#include "AfxTypes.h"

// With iFile 0xFFFFFFFF returns the number of names; otherwise copies name iFile (cut to the
// buffer, NUL-terminated) and returns its length, or the length needed when lpszFile is null.
UINT DragQueryFile(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch);
inline UINT DragQueryFileA(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch) {
    return DragQueryFile(hDrop, iFile, lpszFile, cch);
}
BOOL DragQueryPoint(HDROP hDrop, LPPOINT lppt);
void DragFinish(HDROP hDrop);
