// Reading the version block of an executable file: the VS_VERSIONINFO block that a program built
// with quavio_version_block() keeps in its ELF section ".quavio_version". Any file is safe to
// give: one that is no 64-bit little-endian ELF file, is cut short or has sizes that point
// outside it simply has no version block.
#pragma once

#include "AfxTypes.h"

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

// Size in bytes of the file's version block, 0 when it has none. handle is set to 0.
DWORD GetFileVersionInfoSizeA(LPCSTR fileName, DWORD* handle);

// Copies the version block into data. FALSE when the file has none or len is smaller than the
// block (a cut block could not be read safely).
BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD handle, DWORD len, void* data);

// Finds a value in a block that GetFileVersionInfoA filled. Only the root "\" (the
// VS_FIXEDFILEINFO record) is kept in our blocks; FALSE for other paths and for a block whose
// lengths or signature are inconsistent.
BOOL VerQueryValueA(const void* block, LPCSTR subBlock, void** buffer, UINT* len);
