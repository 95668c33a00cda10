// CDib: 24-bit sections filled by the loaders, saved as BMP files, seen through a device context.
#include "Dib.h"

#include "DibSection.h"
#include "ImageBlock.h"
#include "ImgFileBmp.h"
#include "ImgFileTestUtil.h"
#include "MemDC.h"

#include <QImage>

#include <cstdio>
#include <cstring>

namespace {
// Red and green name the column and row, so a flipped, shifted or channel-swapped picture is
// noticed. Pixel (4, 2) is red 160, green 100, blue 135. Blue has no modulo and stays in range up
// to x = 8.
QRgb PatternPixel(int x, int y) {
    return qRgb(40 * x % 256, 50 * y % 256, 255 - 30 * x);
}
QImage Pattern(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, PatternPixel(x, y));
    return image;
}
// QRgb keeps blue in its low byte and COLORREF keeps red there, so the channels are repacked
// before comparing with GetPixel.
COLORREF Ref(QRgb c) {
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

// Every pixel of the bitmap, seen through a device context it is selected into.
void ExpectPattern(CDib& dib, int w, int h) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&dib);
    // GetPixel counts y from the top, as the pattern does, so a picture stored upside down fails
    // here.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(dc.GetPixel(x, y), Ref(PatternPixel(x, y))) << x << "," << y;
    dc.DeleteDC();
}

using DibTest = TempDirTest;
} // namespace

TEST_F(DibTest, Create24MakesA24BitSection) {
    CDib dib;
    ASSERT_EQ(dib.Create24(5, 3), 1);
    BITMAP bm{};
    EXPECT_EQ(dib.GetBitmap(&bm), &bm);
    EXPECT_EQ(bm.bmWidth, 5);
    EXPECT_EQ(bm.bmHeight, 3);
    EXPECT_EQ(bm.bmBitsPixel, 24);
    EXPECT_EQ(bm.bmPlanes, 1);
    // Five pixels take 15 bytes, and rows are padded to a multiple of four.
    EXPECT_EQ(bm.bmWidthBytes, 16);
    EXPECT_NE(bm.bmBits, nullptr);
    // Zero, negative and overflowing sizes must fail and leave no bitmap attached.
    for (auto [w, h] : {std::pair{0, 3}, {3, 0}, {-1, 4}, {0x7FFFFFFF, 0x7FFFFFFF}}) {
        CDib bad;
        EXPECT_EQ(bad.Create24(w, h), 0) << w << "x" << h;
        EXPECT_EQ(bad.m_hObject, nullptr);
    }
    CDib none;
    BITMAP untouched{};
    // 99 is a marker: without a bitmap, GetBitmap must leave the caller's structure as it was.
    untouched.bmWidth = 99;
    none.GetBitmap(&untouched);
    EXPECT_EQ(untouched.bmWidth, 99);
}

TEST_F(DibTest, LoadersDeliverThePictureTheRightWayUp) {
    const int w = 6, h = 4;
    const std::string png = Path("p.png"), bmp = Path("p.bmp");
    ASSERT_TRUE(Pattern(w, h).save(QString::fromStdString(png), "PNG"));
    ASSERT_TRUE(Pattern(w, h).save(QString::fromStdString(bmp), "BMP"));

    CDib fromFile;
    ASSERT_EQ(fromFile.LoadFromFile(png.c_str()), 1);
    ExpectPattern(fromFile, w, h);

    CDib fromBmp;
    ASSERT_TRUE(fromBmp.LoadBmpFile(bmp.c_str()));
    BITMAP bm{};
    fromBmp.GetBitmap(&bm);
    EXPECT_EQ(bm.bmBitsPixel, 24);
    ExpectPattern(fromBmp, w, h);

    const auto bytes = ReadBytes(png);
    // A movable block is reached through its handle, so it has to be locked to get an address for
    // the copy.
    HGLOBAL hMem = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(hMem), bytes.data(), bytes.size());
    GlobalUnlock(hMem);
    CDib fromMemory;
    ASSERT_EQ(fromMemory.LoadFromMemory(hMem, 1), 1); // the count is not used
    // The block is freed before the pixels are checked, so the picture must not depend on it any
    // more.
    GlobalFree(hMem);
    ExpectPattern(fromMemory, w, h);
}

TEST_F(DibTest, SaveBmpWritesWhatWasLoadedAndDrawn) {
    const int w = 5, h = 3;
    ASSERT_TRUE(Pattern(w, h).save(QString::fromStdString(Path("p.png")), "PNG"));
    CDib dib;
    ASSERT_EQ(dib.LoadFromFile(Path("p.png").c_str()), 1);
    {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        dc.SelectObject(&dib);
        // Drawing goes into the section's own memory, so SaveBmp must write this pixel along with
        // the loaded ones. Three different channel values make the byte order visible.
        dc.FillSolidRect(4, 0, 1, 1, RGB(1, 2, 3)); // top right corner
        dc.DeleteDC();
    }
    const std::string out = Path("out.bmp");
    ASSERT_EQ(dib.SaveBmp(out.c_str()), 1);
    const auto b = ReadBytes(out);
    // 54 bytes of headers, then three rows of 15 pixel bytes and one filler byte.
    ASSERT_EQ(b.size(), 54u + 16 * 3);
    // Bottom-up: the file's last row is the top one.
    const size_t topRight = 54 + 2 * 16 + 3 * 4;
    // The offset is 54 + 32 + 12 = 98. BMP stores blue, green, red, so RGB(1, 2, 3) appears as 3,
    // 2, 1.
    EXPECT_EQ(b[topRight], 3);
    EXPECT_EQ(b[topRight + 1], 2);
    EXPECT_EQ(b[topRight + 2], 1);
    const size_t bottomLeft = 54;
    // The first pixel in the file is the left one of the lowest row, y = 2: the bytes are 255,
    // 100, 0.
    const QRgb c = PatternPixel(0, 2);
    EXPECT_EQ(b[bottomLeft], qBlue(c));
    EXPECT_EQ(b[bottomLeft + 1], qGreen(c));
    EXPECT_EQ(b[bottomLeft + 2], qRed(c));
    // And an independent reader sees the same corners.
    EXPECT_EQ(RunCapture("identify -format '%w %h %[fx:int(255*p{4,0}.r)],%[fx:int(255*p{4,0}.b)] "
                         "%[fx:int(255*p{0,2}.g)]' '" +
                         out + "'"),
              "5 3 1,3 " + std::to_string(qGreen(c)));
}

TEST_F(DibTest, FailuresAreResults) {
    WriteBytes(Path("junk.png"), std::vector<std::uint8_t>(64, 0x11));
    WriteBytes(Path("empty.png"), {});
    // One object goes through all the failures, so the null handle checked below shows that none
    // of them left a bitmap behind.
    CDib dib;
    EXPECT_EQ(dib.LoadFromFile(Path("missing.png").c_str()), 0);
    EXPECT_EQ(dib.LoadFromFile(Path("junk.png").c_str()), 0);
    EXPECT_EQ(dib.LoadFromFile(Path("empty.png").c_str()), 0);
    EXPECT_EQ(dib.LoadFromFile(dir.string().c_str()), 0);
    EXPECT_FALSE(dib.LoadBmpFile(Path("junk.png").c_str()));
    EXPECT_EQ(dib.LoadFromResource(1, "PNG"), 0);
    EXPECT_FALSE(dib.LoadBitmapResource(1));
    EXPECT_EQ(dib.LoadFromMemory(nullptr, 0), 0);
    EXPECT_EQ(dib.SaveBmp(Path("none.bmp").c_str()), 0);
    EXPECT_EQ(dib.m_hObject, nullptr);

    // A device-compatible bitmap is no section: nothing to save from.
    CMemDC mem;
    CDC screen;
    mem.Create(&screen, 4, 4);
    EXPECT_EQ(mem.m_bitmap.SaveBmp(Path("ddb.bmp").c_str()), 0);

    CDib ok;
    // The section is valid here, so the missing folder is the only reason left for the save to
    // fail.
    ASSERT_EQ(ok.Create24(2, 2), 1);
    EXPECT_EQ(ok.SaveBmp(Path("no/such/folder.bmp").c_str()), 0);
}
