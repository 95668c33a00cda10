// Device-independent bitmap records as stored in BMP files and bitmap sections.
#pragma once

#include "AfxTypes.h"

#include <bit>

// Declares headers and colour entries whose memory layout equals the stored bytes, and stops the
// build when the byte order or a checked record size differs.
static_assert(std::endian::native == std::endian::little,
              "bitmap records are read and written in the machine's byte order");

constexpr DWORD BI_RGB = 0;

// Blue comes first, the reverse of COLORREF, so the two can't be copied into each other bytewise.
struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
using RGBQUAD = tagRGBQUAD;

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
using LPBITMAPINFOHEADER = BITMAPINFOHEADER*;

#pragma pack(push, 2)
// Two-byte packing puts bfSize at offset 2; with natural alignment it would move to 4 and the
// record would grow from 14 to 16 bytes.
struct BITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

// What GetObject reports about a bitmap.
struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;
};

static_assert(sizeof(RGBQUAD) == 4);
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(BITMAPFILEHEADER) == 14);
