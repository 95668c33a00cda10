// Image block allocation on the standard library's allocator.
#include "ImageBlock.h"

#include <cstdlib>
#include <cstring>

// Sizes, allocates and releases picture blocks, with every size check resting on ImageBitsSize, so
// an accepted width and height give one consistent byte count. Rows are rounded up to 4 bytes: 5
// pixels need 15 bytes and take 16.
std::size_t ImageRowBytes(LONG w) {
    return w > 0 ? (3 * static_cast<std::size_t>(w) + 3) & ~std::size_t{3} : 0;
}

std::size_t ImageBitsSize(LONG w, LONG h) {
    if (w <= 0 || h <= 0)
        return 0;
    std::size_t row = ImageRowBytes(w);
    // Dividing the limit instead of multiplying first keeps an oversized product from wrapping
    // round and passing the check.
    if (row > kMaxImageBits / static_cast<std::size_t>(h))
        return 0;
    return row * static_cast<std::size_t>(h);
}

BOOL SetImageHead(BITMAPINFOHEADER* pHead, LONG w, LONG h) {
    std::size_t bits = ImageBitsSize(w, h);
    if (!pHead || bits == 0)
        return FALSE;
    *pHead = BITMAPINFOHEADER{};
    pHead->biSize = sizeof(BITMAPINFOHEADER);
    pHead->biWidth = w;
    pHead->biHeight = h;
    pHead->biPlanes = 1;
    pHead->biBitCount = 24;
    pHead->biCompression = BI_RGB;
    pHead->biSizeImage = static_cast<DWORD>(bits);
    return TRUE;
}

LPBITMAPINFOHEADER AllocImageBlock(LONG w, LONG h) {
    std::size_t bits = ImageBitsSize(w, h);
    if (bits == 0)
        return nullptr;
    auto* block = static_cast<LPBITMAPINFOHEADER>(std::malloc(sizeof(BITMAPINFOHEADER) + bits));
    if (!block)
        return nullptr;
    // This cannot fail here, because the same size was accepted above.
    SetImageHead(block, w, h);
    std::memset(ImageBlockBits(block), 0, bits);
    return block;
}

void FreeImageBlock(LPBITMAPINFOHEADER pBlock) {
    std::free(pBlock);
}

// After a null result the caller must drop its old pointer, since a mismatched block is already
// freed.
LPBITMAPINFOHEADER TakeImageBlock(LPBITMAPINFOHEADER pSupplied, LONG w, LONG h) {
    if (!pSupplied)
        return AllocImageBlock(w, h);
    if (pSupplied->biWidth == w && pSupplied->biHeight == h && ImageBitsSize(w, h) != 0)
        return pSupplied;
    FreeImageBlock(pSupplied);
    return nullptr;
}
