// The closing animation's frames: counts per bounce, rest position at both ends, the top.
#include "AboutAnimation.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
bool Equal(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
} // namespace

TEST(AboutAnimationTest, SixtyThreeFramesInFiveBounces) {
    const auto frames = GetAboutFrames(300, 200);
    ASSERT_EQ(frames.size(), 63u);
    // Each bounce starts at s = -e (no lift); the first also ends at s = e = 100. Bounces of
    // 41, 14, 5, 2 and 1 frames start at 0, 41, 55, 60 and 62.
    std::vector<size_t> atRest;
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i].nLift == 0)
            atRest.push_back(i);
    EXPECT_EQ(atRest, (std::vector<size_t>{0, 40, 41, 55, 60, 62}));
}

TEST(AboutAnimationTest, PeaksOfTheBounces) {
    const auto frames = GetAboutFrames(300, 200);
    // Frame indices of the highest point of each bounce (s = 0 or the s nearest to 0).
    const int starts[] = {0, 41, 55, 60, 62};
    const int peaks[] = {100, 31, 10, 1, 0}; // e - |s| at the s of the 5-step grid nearest 0
    for (int b = 0; b < 5; ++b) {
        const int end = b + 1 < 5 ? starts[b + 1] : 63;
        int top = 0;
        for (int i = starts[b]; i < end; ++i)
            top = std::max(top, frames[static_cast<size_t>(i)].nLift);
        EXPECT_EQ(top, peaks[b]) << "bounce " << b;
    }
}

TEST(AboutAnimationTest, FirstAndLastFramesShowTheBoxAtRest) {
    for (const auto& [W, H] : {std::pair{300, 200}, {301, 199}, {2, 2}}) {
        const auto frames = GetAboutFrames(W, H);
        const RECT rest = {W / 2, H / 2, W / 2 + W, H / 2 + H};
        for (const CAboutFrame& f : {frames.front(), frames.back()}) {
            EXPECT_EQ(f.nLift, 0);
            EXPECT_TRUE(Equal(f.rcShadow, rest));
            // (3W + 0) / 2 equals W/2 + W for even W; for odd W it is one more, which
            // StretchBlt still draws onto the box's own pixels (shadow fully covered).
            EXPECT_EQ(f.rcPicture.left, W / 2);
            EXPECT_EQ(f.rcPicture.top, H / 2);
            EXPECT_EQ(f.rcPicture.right, 3 * W / 2);
            EXPECT_EQ(f.rcPicture.bottom, 3 * H / 2);
        }
    }
}

TEST(AboutAnimationTest, TopOfTheFirstBounceDoublesTheBox) {
    const int W = 300, H = 200;
    const auto frames = GetAboutFrames(W, H);
    const CAboutFrame& top = frames[20]; // s = 0
    EXPECT_EQ(top.nLift, 100);
    EXPECT_TRUE(Equal(top.rcPicture, RECT{0, 0, 2 * W, 2 * H}));
    EXPECT_EQ(top.rcShadow.left, 3 * W / 2);
    EXPECT_EQ(top.rcShadow.top, 3 * H / 2);
    EXPECT_EQ(top.rcShadow.right - top.rcShadow.left, W);
    EXPECT_EQ(top.rcShadow.bottom - top.rcShadow.top, H);
}
