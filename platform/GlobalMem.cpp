// Global memory blocks on the C heap, with their size kept alongside.
#include "GlobalMem.h"

#include <cstdlib>
#include <cstring>
#include <new>

// Hands out heap blocks by a small header, which is the handle itself and keeps the requested
// size, a lock count and the data pointer. Locks are merely counted: GlobalFree releases data and
// header whatever the count.
struct GlobalBlock {
    SIZE_T size;
    int locks;
    void* data;
};

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    // A request for zero bytes still allocates one, so null means failure.
    void* data = std::malloc(bytes ? bytes : 1);
    if (!data)
        return nullptr;
    if (flags & GMEM_ZEROINIT)
        std::memset(data, 0, bytes);
    auto* block = new (std::nothrow) GlobalBlock{bytes, 0, data};
    if (!block)
        std::free(data);
    return block;
}

void* GlobalLock(HGLOBAL hMem) {
    if (!hMem)
        return nullptr;
    ++hMem->locks;
    return hMem->data;
}

BOOL GlobalUnlock(HGLOBAL hMem) {
    if (!hMem || hMem->locks == 0)
        return FALSE;
    return --hMem->locks > 0;
}

SIZE_T GlobalSize(HGLOBAL hMem) {
    return hMem ? hMem->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL hMem) {
    if (hMem) {
        std::free(hMem->data);
        delete hMem;
    }
    return nullptr;
}
