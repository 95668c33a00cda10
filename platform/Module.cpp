// The running executable's path, read from /proc/self/exe.
#include "Module.h"

#include <climits>
#include <cstring>
#include <string>
#include <unistd.h>

// Reads the link into a buffer that doubles until the path surely fits, then copies it out.
DWORD GetModuleFileNameA(const void* module, LPSTR out, DWORD size) {
    if (module || !out || size == 0)
        return 0;
    std::string path(PATH_MAX, '\0');
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
        if (n < 0)
            return 0;
        // readlink cuts silently, so a completely filled buffer may hold only part of the path.
        if (static_cast<size_t>(n) < path.size()) {
            path.resize(static_cast<size_t>(n));
            break;
        }
        path.resize(path.size() * 2);
    }
    // Equality is too long as well, since the terminator needs a byte: 10 characters with size 10
    // give 9 and return 10.
    if (path.size() >= size) {
        std::memcpy(out, path.data(), size - 1);
        out[size - 1] = '\0';
        return size;
    }
    std::memcpy(out, path.data(), path.size());
    out[path.size()] = '\0';
    return static_cast<DWORD>(path.size());
}
