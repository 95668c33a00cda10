// Stepping through 8-bit text by characters of a code page, and the run time's path splitting.
#pragma once

#include "AfxTypes.h"

#include <cstddef>

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;
constexpr UINT CP_SHIFT_JIS = 932;

// The active code page of 8-bit text on this platform: UTF-8.
UINT GetACP();

// True for a lead byte of a double-byte character of the code page (932: 0x81-0x9F, 0xE0-0xFC).
BOOL IsDBCSLeadByteEx(UINT codePage, BYTE byte);

// The next character after p: a double-byte character of 932 or a whole UTF-8 sequence is one
// step (an invalid or cut sequence steps one byte); never past the terminator.
LPCSTR CharNextExA(UINT codePage, LPCSTR p);

// Splits a path as the run time's _splitpath_s does: the drive is the first two characters when
// the second is ':', the folder runs up to and including the last '\' or '/', the name up to the
// last '.' of the rest, the extension is the rest. Characters are stepped by the code page, so a
// trail byte is never taken for a separator. Null buffers are skipped (their size must be 0).
// Returns 0; EINVAL for a null path or a buffer/size mismatch; ERANGE when a part does not fit
// its buffer with the terminator, and then every given buffer holds the empty text.
int SplitPathCP(UINT codePage, const char* path, char* drive, std::size_t driveSize, char* dir,
                std::size_t dirSize, char* name, std::size_t nameSize, char* ext,
                std::size_t extSize);
