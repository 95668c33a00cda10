// The image block: one heap allocation holding a BITMAPINFOHEADER followed by 24-bit
// bottom-up pixel rows (blue, green, red), each padded to a multiple of 4 bytes.
#pragma once

#include "AfxTypes.h"
#include "Bitmap.h"

#include <cstddef>

// Largest pixel size a block may have: a BMP file of it (54 bytes more) still fits the
// 31-bit sizes that its header and CFile transfers carry.
constexpr std::size_t kMaxImageBits = 0x7FFFFFFF - 54;

// Length of one 24-bit row of w pixels, padded to 4 bytes.
std::size_t ImageRowBytes(LONG w);
// The pixel size S of a w × h block; 0 when w or h is not positive or S exceeds kMaxImageBits.
std::size_t ImageBitsSize(LONG w, LONG h);
// Fills the head from w and h alone. Returns FALSE (head untouched) for an invalid size.
BOOL SetImageHead(BITMAPINFOHEADER* pHead, LONG w, LONG h);
// A new block with its head filled and its pixels cleared; null for an invalid size or
// when the memory cannot be had.
LPBITMAPINFOHEADER AllocImageBlock(LONG w, LONG h);
void FreeImageBlock(LPBITMAPINFOHEADER pBlock);
inline BYTE* ImageBlockBits(LPBITMAPINFOHEADER pBlock) {
    return reinterpret_cast<BYTE*>(pBlock) + sizeof(BITMAPINFOHEADER);
}
// The block a loader fills for a w × h picture: the supplied one when its size matches,
// a new one when none is supplied. A supplied block of another size is released and null
// returned, so a supplied block always passes to the loader.
LPBITMAPINFOHEADER TakeImageBlock(LPBITMAPINFOHEADER pSupplied, LONG w, LONG h);
