// Global memory blocks (GlobalAlloc and friends): sized heap blocks handed between loaders.
#pragma once

#include "AfxTypes.h"

#include <cstddef>

using SIZE_T = std::size_t;
struct GlobalBlock;
using HGLOBAL = GlobalBlock*;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// Null when the memory cannot be had. Blocks do not move here, so fixed and movable are alike.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
void* GlobalLock(HGLOBAL hMem);
BOOL GlobalUnlock(HGLOBAL hMem);
SIZE_T GlobalSize(HGLOBAL hMem);
// Returns null on success, as the system does.
HGLOBAL GlobalFree(HGLOBAL hMem);
