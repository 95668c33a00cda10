// Device-independent bitmap sections (CreateDIBSection), GetObject on bitmaps, and LoadImage of
// bitmap files. A section's pixel memory is the very picture that device contexts draw on and
// copy from. Qt pictures are stored top-down, so only top-down sections (negative biHeight) of
// 24 bits are made here; a bottom-up request fails rather than hand out rows in another order.
#pragma once

#include "AfxTypes.h"
#include "Bitmap.h"

constexpr UINT DIB_RGB_COLORS = 0;

struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
};

// A 24-bit top-down section of biWidth × -biHeight pixels, black, rows of 4-byte multiples;
// *ppvBits receives its pixel memory. Null for other requests, or a file mapping.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits,
                         HANDLE hSection, DWORD offset);

// For a bitmap: a BITMAP (bmBits only for a section) or, with the size of one, a DIBSECTION.
// Returns the bytes written, 0 for another object or too small a buffer.
int GetObject(HGDIOBJ hObject, int cbBuffer, void* pvObject);

constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_LOADFROMFILE = 0x0010;
constexpr UINT LR_DEFAULTSIZE = 0x0040;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;

// Bitmaps only: with LR_LOADFROMFILE the BMP file at name, as a section (LR_CREATEDIBSECTION)
// or a compatible bitmap, at its own size (cx and cy are not supported and must be 0). The
// program has no bitmap resources, so a resource request gives null.
HANDLE LoadImage(HINSTANCE hInst, LPCTSTR name, UINT type, int cx, int cy, UINT flags);

// Resources of user-defined types. The program carries none (its resources are the dialog
// templates, icons and accelerators of res/), so FindResource gives null.
QUAVIO_DECLARE_HANDLE(HRSRC);
HRSRC FindResource(HMODULE hModule, LPCTSTR name, LPCTSTR type);
HANDLE LoadResource(HMODULE hModule, HRSRC hResInfo);
DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
void* LockResource(HANDLE hResData);
