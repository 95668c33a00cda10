// DIB sections as Qt pictures over their own pixel memory (24 bits: Qt's BGR888 is the byte
// order blue, green, red of a DIB row).
#include "DibSection.h"

#include "Dc.h"
#include "WndImpl.h"

#include <QImage>
#include <QImageReader>
#include <QString>

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {
// Keeps a section's size within a signed 32-bit value, so the biSizeImage product in GetObject
// cannot overflow.
constexpr std::size_t kMaxSectionBytes = 0x7FFFFFFF;

// Counterpart of the calloc in NewSection. Qt calls it when the last picture sharing the memory
// goes away, so callers must not free the pixels themselves.
void FreeSectionMemory(void* p) {
    std::free(p);
}

// Three bytes per pixel, rounded up to a multiple of 4: width 4 gives 12, width 5 gives 15 and so
// 16. The width must not be negative.
std::size_t RowBytes(LONG w) {
    return (3 * static_cast<std::size_t>(w) + 3) & ~std::size_t{3};
}

HBITMAP NewSection(LONG w, LONG h, void** ppvBits) {
    if (ppvBits)
        *ppvBits = nullptr;
    // The sign checks come first, since they guard the conversion to size_t and the division.
    // Dividing the cap by the height tests the total size without an overflowing multiplication.
    if (w <= 0 || h <= 0 || RowBytes(w) > kMaxSectionBytes / static_cast<std::size_t>(h))
        return nullptr;
    const std::size_t bytes = RowBytes(w) * static_cast<std::size_t>(h);
    // Zeroed memory makes the new picture black and its row padding zero.
    auto* mem = static_cast<uchar*>(std::calloc(bytes, 1));
    if (!mem)
        return nullptr;
    QImage image(mem, w, h, static_cast<qsizetype>(RowBytes(w)), QImage::Format_BGR888,
                 FreeSectionMemory, mem);
    if (image.isNull()) {
        std::free(mem);
        return nullptr;
    }
    if (ppvBits)
        *ppvBits = mem;
    return reinterpret_cast<HBITMAP>(AfxCreateBitmapOnImage(image));
}

// Sections are the only bitmaps in BGR888; compatible bitmaps hold RGB32 pictures.
bool IsSection(const QImage& image) {
    return image.format() == QImage::Format_BGR888;
}
} // namespace

// Accepts a 24-bit uncompressed top-down request without a file mapping. *ppvBits is cleared
// before any check, so it is null after every failure.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection,
                         DWORD) {
    if (ppvBits)
        *ppvBits = nullptr;
    if (!pbmi || usage != DIB_RGB_COLORS || hSection)
        return nullptr;
    const BITMAPINFOHEADER& h = pbmi->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biBitCount != 24 ||
        h.biCompression != BI_RGB || h.biHeight >= 0)
        return nullptr;
    // The lowest LONG has no positive counterpart, so negating it below would overflow.
    if (h.biHeight == std::numeric_limits<LONG>::min())
        return nullptr;
    return NewSection(h.biWidth, -h.biHeight, ppvBits);
}

// The buffer size chooses the answer: a section gives a DIBSECTION if one fits, and otherwise just
// the BITMAP. A compatible bitmap gives a BITMAP however large the buffer is.
int GetObject(HGDIOBJ hObject, int cbBuffer, void* pvObject) {
    const QImage* image = AfxBitmapImage(hObject);
    if (!image || !pvObject || cbBuffer < static_cast<int>(sizeof(BITMAP)))
        return 0;
    const bool section = IsSection(*image);
    BITMAP bm{};
    bm.bmType = 0;
    bm.bmWidth = image->width();
    bm.bmHeight = image->height();
    bm.bmPlanes = 1;
    bm.bmBitsPixel = section ? 24 : 32;
    bm.bmWidthBytes = section ? static_cast<LONG>(image->bytesPerLine()) : 4 * image->width();
    // Only a section's memory belongs to the program; reading it does not copy the picture.
    bm.bmBits = section ? const_cast<uchar*>(image->constBits()) : nullptr;
    if (cbBuffer >= static_cast<int>(sizeof(DIBSECTION)) && section) {
        // The fields not set below, such as the file mapping handle and offset, stay zero.
        DIBSECTION ds{};
        ds.dsBm = bm;
        ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
        ds.dsBmih.biWidth = bm.bmWidth;
        // Negative again, as in the request that creates a section, because the rows run top-down.
        ds.dsBmih.biHeight = -bm.bmHeight;
        ds.dsBmih.biPlanes = 1;
        ds.dsBmih.biBitCount = 24;
        ds.dsBmih.biCompression = BI_RGB;
        ds.dsBmih.biSizeImage = static_cast<DWORD>(bm.bmWidthBytes * bm.bmHeight);
        std::memcpy(pvObject, &ds, sizeof ds);
        return static_cast<int>(sizeof ds);
    }
    std::memcpy(pvObject, &bm, sizeof bm);
    return static_cast<int>(sizeof bm);
}

HANDLE LoadImage(HINSTANCE, LPCTSTR name, UINT type, int cx, int cy, UINT flags) {
    // A name whose value fits in 16 bits is a resource number, not a pointer to text, and must not
    // be read as a string.
    if (type != IMAGE_BITMAP || !(flags & LR_LOADFROMFILE) || cx != 0 || cy != 0 || !name ||
        (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0)
        return nullptr;
    // Naming the format makes Qt read the file as a BMP whatever its extension.
    QImageReader reader(QString::fromUtf8(name), "bmp");
    const QImage decoded = reader.read();
    if (decoded.isNull())
        return nullptr;
    if (!(flags & LR_CREATEDIBSECTION)) {
        CBitmap bitmap;
        // Creates the bitmap object at the right size, then replaces its picture. RGB32 matters,
        // since IsSection tells the two kinds of bitmap apart by format.
        bitmap.CreateCompatibleBitmap(nullptr, decoded.width(), decoded.height());
        *AfxBitmapImage(bitmap.m_hObject) = decoded.convertToFormat(QImage::Format_RGB32);
        // Hands the handle to the caller before the local CBitmap goes out of scope.
        return bitmap.Detach();
    }
    void* bits = nullptr;
    HBITMAP section = NewSection(decoded.width(), decoded.height(), &bits);
    if (!section)
        return nullptr;
    // The pixels are copied into the section's own memory, so the pointer that GetObject reports
    // stays tied to it. Each row copies its pixels without the padding: at width 5, 15 bytes are
    // copied and the next row starts at 16.
    const QImage rgb = decoded.convertToFormat(QImage::Format_BGR888);
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(static_cast<uchar*>(bits) + y * RowBytes(rgb.width()), rgb.constScanLine(y),
                    3 * static_cast<std::size_t>(rgb.width()));
    return section;
}

// No resource handle is ever given out, so the three functions below answer null or 0 whatever
// they are passed.
HRSRC FindResource(HMODULE, LPCTSTR, LPCTSTR) {
    return nullptr;
}
HANDLE LoadResource(HMODULE, HRSRC) {
    return nullptr;
}
DWORD SizeofResource(HMODULE, HRSRC) {
    return 0;
}
void* LockResource(HANDLE) {
    return nullptr;
}
