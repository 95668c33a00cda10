// CMemDC: nearest-neighbour stretching between device contexts and the bitmap's life cycle.
#include "MemDC.h"

#include <gtest/gtest.h>

namespace {
// Draws into memory device contexts and reads the pixels back to check stretching, creation and
// bitmap selection. Source pixels get a colour that encodes their position, so a copied pixel
// tells where it came from.
COLORREF SourceColour(int x, int y) {
    // The factor 6 keeps the colours distinct for coordinates up to 42 (6 * 42 = 252); the largest
    // used here is 39.
    return RGB(6 * x, 6 * y, 77);
}

// A memory device context of w × h whose pixel (x, y) is SourceColour(x, y).
void Paint(CMemDC& dc, int w, int h) {
    CDC screen;
    dc.Create(&screen, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            dc.SetPixel(x, y, SourceColour(x, y));
}
} // namespace

TEST(MemDCTest, StretchFromDoublesASourceRectangle) {
    CMemDC src, dst;
    Paint(src, 40, 40);
    CDC screen;
    dst.Create(&screen, 30, 20);
    // The source is given by its corners, (5, 5) to (20, 15) with the far edges excluded, not by a
    // size. Destination column 29 thus reads source column 5 + 14 = 19.
    ASSERT_TRUE(dst.StretchFrom(&src, 0, 0, 30, 20, 5, 5, 20, 15, SRCCOPY));
    // 15 × 10 source pixels onto 30 × 20: every source pixel becomes a 2 × 2 block.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(dst.GetPixel(x, y), SourceColour(5 + x / 2, 5 + y / 2)) << x << "," << y;
}

TEST(MemDCTest, StretchToCopiesOntoTheDestinationWithoutBlending) {
    CMemDC src, dst;
    Paint(src, 20, 12);
    CDC screen;
    dst.Create(&screen, 10, 4);
    // Source colours all have blue 77, so a destination pixel the stretch missed keeps blue 3 and
    // cannot pass as a copy.
    dst.FillSolidRect(0, 0, 10, 4, RGB(1, 2, 3));
    // Shrinking 20 × 12 to 10 × 4 at (0, 0): each pixel is one of the source pixels it covers.
    ASSERT_TRUE(src.StretchTo(&dst, 0, 0, 10, 4, 0, 0, 20, 12, SRCCOPY));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 10; ++x) {
            const COLORREF c = dst.GetPixel(x, y);
            bool found = false;
            // Each destination pixel covers 2 x 3 source pixels; (9, 3) covers columns 18 to 19
            // and rows 9 to 11. Any one of them will do, but a blended colour matches none.
            for (int sy = 3 * y; sy < 3 * y + 3; ++sy)
                for (int sx = 2 * x; sx < 2 * x + 2; ++sx)
                    found = found || c == SourceColour(sx, sy);
            EXPECT_TRUE(found) << x << "," << y;
        }
}

TEST(MemDCTest, CreateGivesABlackBitmapOfTheSize) {
    CMemDC dc;
    CDC screen;
    dc.Create(&screen, 7, 5);
    const SIZE s = dc.m_bitmap.GetBitmapDimension();
    EXPECT_EQ(s.cx, 7);
    EXPECT_EQ(s.cy, 5);
    EXPECT_EQ(dc.GetPixel(6, 4), RGB(0, 0, 0));
    dc.FillSolidRect(2, 1, 3, 2, RGB(200, 100, 50));
    EXPECT_EQ(dc.GetPixel(2, 1), RGB(200, 100, 50));
    EXPECT_EQ(dc.GetPixel(4, 2), RGB(200, 100, 50));
    // The filled rectangle spans columns 2 to 4 and rows 1 to 2, so this is the first pixel to its
    // right.
    EXPECT_EQ(dc.GetPixel(5, 2), RGB(0, 0, 0));

    CMemDC mono;
    mono.CreateMonochrome(nullptr, 9, 3);
    EXPECT_EQ(mono.m_bitmap.GetBitmapDimension().cx, 9);
    EXPECT_EQ(mono.m_bitmap.GetBitmapDimension().cy, 3);
}

TEST(MemDCTest, DeletingTheBitmapSelectsThePreviousOneBack) {
    // Declared before dc and so destroyed after it, which keeps the bitmap alive as long as dc may
    // have it selected.
    CBitmap previous;
    previous.CreateCompatibleBitmap(nullptr, 4, 4);
    CMemDC dc;
    dc.SelectObject(&previous);
    dc.FillSolidRect(0, 0, 4, 4, RGB(255, 0, 0));
    CDC screen;
    EXPECT_EQ(dc.Create(&screen, 8, 8), &previous);
    EXPECT_EQ(dc.m_pOldBitmap, &previous);
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(0, 0, 0)); // its own, new bitmap
    dc.DeleteBitmap();
    EXPECT_EQ(dc.m_bitmap.m_hObject, nullptr);
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(255, 0, 0)); // drawing goes to the previous one again
}

TEST(MemDCTest, DestroyingIsHarmlessCreatedOrNot) {
    { CMemDC never; }
    {
        CMemDC once;
        CDC screen;
        once.Create(&screen, 16, 16);
        once.FillSolidRect(0, 0, 16, 16, RGB(9, 9, 9));
    }
    {
        CMemDC twice;
        CDC screen;
        twice.Create(&screen, 4, 4);
        twice.Create(&screen, 6, 6);
        // The second Create does not record the first own bitmap as the previous one; nothing was
        // selected before either call.
        EXPECT_EQ(twice.m_pOldBitmap, nullptr);
        EXPECT_EQ(twice.m_bitmap.GetBitmapDimension().cx, 6);
    }
}
