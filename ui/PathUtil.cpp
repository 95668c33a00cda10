// Taking paths apart by code-page characters: drive, folder, title.
#include "PathUtil.h"

namespace {

constexpr std::size_t kDriveSize = 3;
constexpr std::size_t kDirSize = 256;
constexpr std::size_t kTitleSize = 256;

} // namespace

CString GetPathDrive(CString path, UINT codePage) {
    char drive[kDriveSize];
    // Only the drive buffer is passed, the other parts get null with size zero. A nonzero result
    // returns before the buffer is read.
    if (SplitPathCP(codePage, path, drive, sizeof drive, nullptr, 0, nullptr, 0, nullptr, 0) != 0)
        return CString();
    return CString(drive);
}

CString GetPathDir(CString path, UINT codePage) {
    char dir[kDirSize];
    if (SplitPathCP(codePage, path, nullptr, 0, dir, sizeof dir, nullptr, 0, nullptr, 0) != 0)
        return CString();
    return CString(dir);
}

CString GetPathTitle(CString path, UINT codePage) {
    char title[kTitleSize];
    if (SplitPathCP(codePage, path, nullptr, 0, nullptr, 0, title, sizeof title, nullptr, 0) != 0)
        return CString();
    return CString(title);
}

CString GetPathFolder(CString path, UINT codePage) {
    return GetPathDrive(path, codePage) + GetPathDir(path, codePage);
}

CString TrimTrailingBackslashes(CString text, UINT codePage) {
    // Forward through the characters: the end of the last character that is no backslash.
    const char* begin = text;
    // Stays at begin when the text is empty or holds nothing but backslashes, so the result is
    // then empty.
    const char* keep = begin;
    for (const char* p = begin; *p;) {
        const char* next = CharNextExA(codePage, p);
        // A two-byte character moves next by two, so its second byte is not tested even when it
        // equals a backslash. For "a\b\\" keep goes to 1, waits there over the first backslash,
        // goes to 3 and stays, which leaves "a\b".
        if (!(next == p + 1 && *p == '\\'))
            keep = next;
        p = next;
    }
    return text.Left(static_cast<int>(keep - begin));
}
