// Dropped files: the drop handle that WM_DROPFILES carries, its queries and its release.
#include "DropFiles.h"

#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "WndImpl.h"

namespace {
struct AfxDrop {
    std::vector<std::string> names;
    POINT pt;
};
std::mutex g_lock;
std::set<AfxDrop*>& Pending() {
    static std::set<AfxDrop*> pending;
    return pending;
}
AfxDrop* DropOf(HDROP h) {
    std::lock_guard g(g_lock);
    auto* d = reinterpret_cast<AfxDrop*>(h);
    return Pending().count(d) ? d : nullptr;
}
} // namespace

HDROP AfxCreateDrop(const std::vector<std::string>& names, POINT pt) {
    auto* d = new AfxDrop{names, pt};
    std::lock_guard g(g_lock);
    Pending().insert(d);
    return reinterpret_cast<HDROP>(d);
}

// After dispatch: a handle that no handler released with DragFinish is released here.
void AfxReleaseDropIfPending(HDROP hDrop) {
    DragFinish(hDrop);
}

UINT DragQueryFile(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch) {
    AfxDrop* d = DropOf(hDrop);
    if (!d)
        return 0;
    if (iFile == 0xFFFFFFFF)
        return static_cast<UINT>(d->names.size());
    if (iFile >= d->names.size())
        return 0;
    const std::string& name = d->names[iFile];
    if (!lpszFile)
        return static_cast<UINT>(name.size());
    if (cch == 0)
        return 0;
    // Cut to the buffer, never in the middle of a UTF-8 character.
    size_t n = std::min<size_t>(name.size(), cch - 1);
    while (n > 0 && n < name.size() && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(lpszFile, name.data(), n);
    lpszFile[n] = '\0';
    return static_cast<UINT>(n);
}

BOOL DragQueryPoint(HDROP hDrop, LPPOINT lppt) {
    AfxDrop* d = DropOf(hDrop);
    if (!d || !lppt)
        return FALSE;
    *lppt = d->pt;
    return TRUE;
}

void DragFinish(HDROP hDrop) {
    auto* d = reinterpret_cast<AfxDrop*>(hDrop);
    {
        std::lock_guard g(g_lock);
        if (!Pending().erase(d))
            return;
    }
    delete d;
}
