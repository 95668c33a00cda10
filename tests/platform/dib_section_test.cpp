// DIB sections, GetObject on bitmaps and LoadImage of bitmap files.
#include "DibSection.h"

#include "Dc.h"

#include "../TestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstring>

namespace {
// Builds a header for an uncompressed picture: the fields not set here stay zero, and a zero
// biCompression means BI_RGB. The sign of h carries meaning: a negative height puts the top row
// first in memory, a positive one the bottom row.
BITMAPINFO Header(LONG w, LONG h, WORD bits = 24) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = bits;
    return bmi;
}
} // namespace

TEST(DibSection, TopDownSectionMemoryIsThePicture) {
    const BITMAPINFO bmi = Header(3, -2);
    void* bits = nullptr;
    HBITMAP h = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(bits, nullptr);
    DIBSECTION ds{};
    // GetObject returns the number of bytes it filled in, so the full size shows that the bitmap
    // was recognised as a section.
    ASSERT_EQ(GetObject(reinterpret_cast<HGDIOBJ>(h), sizeof ds, &ds), int(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmWidth, 3);
    // The two heights differ on purpose: bmHeight is the plain row count, while biHeight below
    // keeps the sign of the request.
    EXPECT_EQ(ds.dsBm.bmHeight, 2);
    // Rows are padded to a multiple of 4 bytes: 3 pixels of 3 bytes make 9, which becomes 12.
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 12);
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 24);
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    EXPECT_EQ(ds.dsBmih.biHeight, -2);
    // Bytes written to the memory (blue, green, red; row 1 is the lower one) are what a
    // device context sees, and what it draws lands in the memory.
    auto* p = static_cast<BYTE*>(bits);
    // Offset 12 + 3 is row 1 times the 12-byte row plus column 1 times 3 bytes. The bytes are
    // stored blue, green, red, so 10, 20, 30 read back as RGB(30, 20, 10).
    p[12 + 3] = 10, p[12 + 4] = 20, p[12 + 5] = 30;
    CBitmap bitmap;
    bitmap.Attach(reinterpret_cast<HGDIOBJ>(h));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&bitmap);
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(30, 20, 10));
    dc.FillSolidRect(2, 0, 1, 1, RGB(1, 2, 3));
    dc.DeleteDC();
    // Pixel (2, 0) starts at byte 2 * 3 = 6. RGB(1, 2, 3) is stored with blue first, so the bytes
    // read 3, 2, 1. The memory is read while the bitmap is still in scope.
    EXPECT_EQ(p[6], 3);
    EXPECT_EQ(p[7], 2);
    EXPECT_EQ(p[8], 1);
}

TEST(DibSection, OtherRequestsFail) {
    // Starts as a non-null value so that the first failing call has something to clear; a pointer
    // left unchanged would be noticed.
    void* bits = reinterpret_cast<void*>(1);
    // In order: a bottom-up picture, 32 and 8 bits per pixel, no width, no height, and a size
    // whose row alone, at 3 bytes per pixel, is over 6 billion bytes and would overflow 32-bit
    // arithmetic.
    for (const BITMAPINFO& bmi : {Header(3, 2), Header(3, -2, 32), Header(3, -2, 8), Header(0, -2),
                                  Header(4, 0), Header(0x7FFFFFFF, -0x7FFFFFFF)}) {
        EXPECT_EQ(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
        EXPECT_EQ(bits, nullptr);
    }
    EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

TEST(DibSection, GetObjectOfACompatibleBitmapHasNoMemory) {
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(nullptr, 5, 4);
    BITMAP bm{};
    ASSERT_EQ(GetObject(bitmap.m_hObject, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 5);
    EXPECT_EQ(bm.bmHeight, 4);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmBits, nullptr);
    DIBSECTION ds{};
    // A larger buffer does not make the bitmap a section: only the BITMAP part is filled, and the
    // return value says so. Callers can therefore tell the two kinds apart by the size returned.
    EXPECT_EQ(GetObject(bitmap.m_hObject, sizeof ds, &ds), int(sizeof(BITMAP)));
    // A buffer too small for a BITMAP, a null handle and a handle of another kind of object all
    // give 0.
    EXPECT_EQ(GetObject(bitmap.m_hObject, 4, &bm), 0);
    EXPECT_EQ(GetObject(nullptr, sizeof bm, &bm), 0);
    CBrush brush(RGB(1, 2, 3));
    EXPECT_EQ(GetObject(brush.m_hObject, sizeof bm, &bm), 0);
}

TEST(DibSection, LoadImageReadsBmpFilesAsSectionsOrCompatibleBitmaps) {
    quavio::test::TempDir tmp;
    const std::string path = tmp.str() + "/p.bmp";
    QImage image(4, 3, QImage::Format_RGB32);
    // Each pixel gets its own colour, up to (180, 160, 7) at the lower right, so flipped rows,
    // shifted columns or swapped channels would change the values read back.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, qRgb(60 * x, 80 * y, 7));
    ASSERT_TRUE(image.save(QString::fromStdString(path), "BMP"));
    // The same file is loaded twice, as a 24-bit section and as a 32-bit compatible bitmap; a
    // device context has to show identical pixels for both.
    for (UINT flags : {LR_LOADFROMFILE | LR_CREATEDIBSECTION, LR_LOADFROMFILE}) {
        HANDLE h = LoadImage(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, flags | LR_DEFAULTSIZE);
        ASSERT_NE(h, nullptr);
        CBitmap bitmap;
        bitmap.Attach(reinterpret_cast<HGDIOBJ>(h));
        BITMAP bm{};
        GetObject(bitmap.m_hObject, sizeof bm, &bm);
        EXPECT_EQ(bm.bmBitsPixel, (flags & LR_CREATEDIBSECTION) ? 24 : 32);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        dc.SelectObject(&bitmap);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(dc.GetPixel(x, y), RGB(60 * x, 80 * y, 7)) << x << "," << y;
        dc.DeleteDC();
    }
    // A size other than the file's own 4 x 3 is refused and not scaled; asking for an icon and
    // naming a missing file also give null.
    EXPECT_EQ(LoadImage(nullptr, path.c_str(), IMAGE_BITMAP, 8, 8, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(LoadImage(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(
        LoadImage(nullptr, (tmp.str() + "/none.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE),
        nullptr);
    // No bitmap resources in this program.
    EXPECT_EQ(LoadImage(nullptr, reinterpret_cast<LPCTSTR>(std::uintptr_t{1}), IMAGE_BITMAP, 0, 0,
                        LR_CREATEDIBSECTION),
              nullptr);
    // A small integer cast to a string pointer is the Windows way to name a resource by number, so
    // this asks for resource 1 of type PNG.
    EXPECT_EQ(FindResource(nullptr, reinterpret_cast<LPCTSTR>(std::uintptr_t{1}), "PNG"), nullptr);
}
