// File attributes and deletion on POSIX: stat and chmod for the read-only bit, unlink.
#include "FileAttr.h"

#include <sys/stat.h>
#include <unistd.h>

// Works on the owner's write bit and removes anything but folders. The functions share no state;
// each starts from lstat, so a link is judged as itself, and a null path or failed lstat ends in
// the failure value.
DWORD GetFileAttributesA(LPCSTR path) {
    struct stat st {};
    if (!path || ::lstat(path, &st) != 0)
        return INVALID_FILE_ATTRIBUTES;
    if (S_ISDIR(st.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY | ((st.st_mode & S_IWUSR) ? 0 : FILE_ATTRIBUTE_READONLY);
    return (st.st_mode & S_IWUSR) ? FILE_ATTRIBUTE_ARCHIVE : FILE_ATTRIBUTE_READONLY;
}

BOOL SetFileAttributesA(LPCSTR path, DWORD attributes) {
    struct stat st {};
    if (!path || ::lstat(path, &st) != 0)
        return FALSE;
    // chmod follows links, so a link has to return before it. For other files 0644 becomes 0444
    // with READONLY set and 0444 becomes 0644 without it.
    if (S_ISLNK(st.st_mode))
        return TRUE;
    mode_t mode = st.st_mode & 07777;
    mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~S_IWUSR) : (mode | S_IWUSR);
    return ::chmod(path, mode) == 0 ? TRUE : FALSE;
}

BOOL DeleteFileA(LPCSTR path) {
    struct stat st {};
    if (!path || ::lstat(path, &st) != 0 || S_ISDIR(st.st_mode))
        return FALSE;
    return ::unlink(path) == 0 ? TRUE : FALSE;
}
