// File attributes and deletion with the Win32 names, mapped to POSIX.
#pragma once

#include "AfxTypes.h"

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// READONLY when the owner may not write, DIRECTORY for a folder, ARCHIVE for anything else;
// a symbolic link is described by itself, not its target. INVALID_FILE_ATTRIBUTES when nothing
// is there.
DWORD GetFileAttributesA(LPCSTR path);
// Only the read-only bit has a POSIX counterpart: set, it clears the owner's write permission;
// clear, it grants it (chmod u+w). Hidden and system have none and are ignored. A symbolic link
// is left as it is.
BOOL SetFileAttributesA(LPCSTR path, DWORD attributes);
// Removes the file (or symbolic link); a folder is not a file and is not removed.
BOOL DeleteFileA(LPCSTR path);
