// Code-page character stepping (lead bytes, CharNextExA) and the run time's path splitting.
#include "MbString.h"

#include <cerrno>
#include <cstring>

// Steps through 8-bit text by whole characters and splits paths on top of that stepping. CP_ACP is
// first resolved to the active code page, then the lead byte decides how far a step goes. The path
// splitter walks the text once with these steps, remembers where the last separator and dot were,
// and only then copies the four parts out. Nothing is kept between calls.
UINT GetACP() {
    return CP_UTF8;
}

BOOL IsDBCSLeadByteEx(UINT codePage, BYTE byte) {
    if (codePage == CP_ACP)
        codePage = GetACP();
    if (codePage == CP_SHIFT_JIS)
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    return FALSE;
}

LPCSTR CharNextExA(UINT codePage, LPCSTR p) {
    if (!p || !*p)
        return p;
    if (codePage == CP_ACP)
        codePage = GetACP();
    auto b = static_cast<unsigned char>(*p);
    // A lead byte that is the last byte of the text steps by one, since a step of two would jump
    // over the terminator.
    if (codePage == CP_SHIFT_JIS)
        return IsDBCSLeadByteEx(codePage, b) && p[1] ? p + 2 : p + 1;
    if (codePage == CP_UTF8) {
        // The lead byte gives the length: 0xE3 means 3, while 0x80 to 0xC1 cannot start a sequence
        // and count as 1. The 0xE0 test also catches 0xF5 and above, which the next check sets
        // back to 1.
        int length = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 1;
        if (b >= 0xF5)
            length = 1;
        // The terminator is no continuation byte, so the loop stops there and reads nothing behind
        // it: E3 81 00 steps one byte.
        for (int i = 1; i < length; ++i)
            if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80)
                return p + 1;
        return p + length;
    }
    return p + 1;
}

namespace {

bool Put(char* buf, std::size_t size, const char* from, std::size_t length) {
    if (!buf)
        return true;
    // The terminator needs a place too: ".txt" fits a buffer of 5, not of 4.
    if (length + 1 > size)
        return false;
    std::memcpy(buf, from, length);
    buf[length] = '\0';
    return true;
}

void Clear(char* buf, std::size_t size) {
    if (buf && size > 0)
        buf[0] = '\0';
}

} // namespace

int SplitPathCP(UINT codePage, const char* path, char* drive, std::size_t driveSize, char* dir,
                std::size_t dirSize, char* name, std::size_t nameSize, char* ext,
                std::size_t extSize) {
    // A mismatch returns before anything is cleared, so the buffers keep their contents.
    if ((!drive) != (driveSize == 0) || (!dir) != (dirSize == 0) || (!name) != (nameSize == 0) ||
        (!ext) != (extSize == 0))
        return EINVAL;
    auto clearAll = [&] {
        Clear(drive, driveSize);
        Clear(dir, dirSize);
        Clear(name, nameSize);
        Clear(ext, extSize);
    };
    if (!path) {
        clearAll();
        return EINVAL;
    }
    const char* p = path;
    std::size_t driveLength = 0;
    if (p[0] && p[1] == ':' && !IsDBCSLeadByteEx(codePage, static_cast<BYTE>(p[0])))
        driveLength = 2;
    const char* rest = p + driveLength;
    // One pass by characters: the last separator and the last dot after it.
    const char* lastSeparator = nullptr;
    const char* lastDot = nullptr;
    for (const char* q = rest; *q; q = CharNextExA(codePage, q)) {
        if (*q == '\\' || *q == '/') {
            lastSeparator = q;
            // A dot before a separator belongs to a folder: "\a.b\c" has the name "c" and no
            // extension.
            lastDot = nullptr;
        } else if (*q == '.') {
            lastDot = q;
        }
    }
    const char* nameStart = lastSeparator ? lastSeparator + 1 : rest;
    const char* end = rest + std::strlen(rest);
    const char* extStart = lastDot ? lastDot : end;
    // "C:\dir\a.b.txt" gives "C:", "\dir\", "a.b" and ".txt". The chain stops at the first part
    // that does not fit, when earlier parts may already be written; that is why a failure clears
    // all of them.
    bool ok = Put(drive, driveSize, p, driveLength) &&
              Put(dir, dirSize, rest, static_cast<std::size_t>(nameStart - rest)) &&
              Put(name, nameSize, nameStart, static_cast<std::size_t>(extStart - nameStart)) &&
              Put(ext, extSize, extStart, static_cast<std::size_t>(end - extStart));
    if (!ok) {
        clearAll();
        return ERANGE;
    }
    return 0;
}
