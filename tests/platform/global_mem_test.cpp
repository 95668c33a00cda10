// Global memory blocks: size, clearing, locking and release.
#include "GlobalMem.h"

#include <gtest/gtest.h>

#include <cstring>

// Takes blocks through allocation, sizing, locking, filling and freeing under fixed, movable and
// zero-initialised flags, then gives null handles and a zero-byte block to the same calls.
TEST(GlobalMemTest, BlocksKeepTheirSizeAndClearOnRequest) {
    for (UINT flags : {GMEM_FIXED, GMEM_MOVEABLE, GHND, GPTR}) {
        HGLOBAL h = GlobalAlloc(flags, 100);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(GlobalSize(h), 100u);
        auto* p = static_cast<unsigned char*>(GlobalLock(h));
        ASSERT_NE(p, nullptr);
        // GHND and GPTR include GMEM_ZEROINIT, so only those two flags get the zero check.
        if (flags & GMEM_ZEROINIT) {
            for (int i = 0; i < 100; ++i)
                EXPECT_EQ(p[i], 0);
        }
        std::memset(p, 0xAB, 100);
        EXPECT_FALSE(GlobalUnlock(h)); // no lock left
        EXPECT_EQ(GlobalFree(h), nullptr);
    }
}

TEST(GlobalMemTest, NullHandlesAreHarmless) {
    EXPECT_EQ(GlobalLock(nullptr), nullptr);
    EXPECT_FALSE(GlobalUnlock(nullptr));
    EXPECT_EQ(GlobalSize(nullptr), 0u);
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
    // Zero bytes still give a real handle, which has to be freed.
    HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(GlobalSize(empty), 0u);
    GlobalFree(empty);
}
