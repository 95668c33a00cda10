// Complex numbers, typed buffers and the private text copy.
#include "ComplexNum.h"
#include "MemBuffBase.h"
#include "StringChar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

const double kPi = 3.14159265358979323846;

// Norm is the squared length, 9 + 16 = 25, and Abs its root, 5.
TEST(ComplexNum, NormAbsAndDivision) {
    const CComplexNum z(3, 4);
    EXPECT_EQ(z.Norm(), 25.0);
    EXPECT_EQ(z.Abs(), 5.0);
    const CComplexNum q = z / 2;
    EXPECT_EQ(q.re, 1.5);
    EXPECT_EQ(q.im, 2.0);
    CComplexNum w(1, -1);
    // Division by zero is not trapped: each part follows the floating-point rules, so 1 and -1
    // become plus and minus infinity and 0/0 becomes NaN. The operator returns the changed value.
    const CComplexNum r = (w /= 0.0);
    EXPECT_TRUE(std::isinf(w.re) && w.re > 0);
    EXPECT_TRUE(std::isinf(w.im) && w.im < 0);
    EXPECT_EQ(r.re, w.re);
    EXPECT_TRUE(std::isnan((CComplexNum(0, 0) / 0.0).re));
}

// The phase depends on the ratio im/re alone, so opposite points share it: (-1, -1) gives pi/4,
// where atan2 would give -3 pi/4. With a real part of 0 the result is pi/2, whatever the imaginary
// part, even for 0/0.
TEST(ComplexNum, PhaseIsThePrincipalArctangent) {
    struct Case {
        double re, im, phase;
    };
    for (const Case c : {Case{0, 0, kPi / 2},
                         {-1, 0, 0},
                         {1, 1, kPi / 4},
                         {-1, -1, kPi / 4},
                         {-1, 1, -kPi / 4},
                         {0, -5, kPi / 2},
                         {2, -2, -kPi / 4}}) {
        EXPECT_NEAR(CComplexNum(c.re, c.im).Phase(), c.phase, 1e-15) << c.re << " " << c.im;
    }
    EXPECT_EQ(CComplexNum(0, -5).Phase(), 2 * std::atan(1.0));
}

// Since zero bytes are a valid zero, memory cleared byte by byte can be used as complex numbers.
// The size of 16 leaves room for the two doubles and nothing else.
TEST(ComplexNum, ZeroBytesReadAsZero) {
    alignas(CComplexNum) unsigned char raw[sizeof(CComplexNum)];
    std::memset(raw, 0, sizeof raw);
    CComplexNum z;
    std::memcpy(&z, raw, sizeof z);
    EXPECT_EQ(z.re, 0.0);
    EXPECT_EQ(z.im, 0.0);
    EXPECT_EQ(sizeof(CComplexNum), 16u);
}

TEST(MemBuffBase, EmptyAndFree) {
    CMemBuffBase<double> b;
    EXPECT_EQ(b.m_pBuff, nullptr);
    EXPECT_EQ(b.m_nCount, 0);
    // A second Free, or one on an empty buffer, must do no harm.
    b.Free();
    b.Free();
    EXPECT_EQ(b.m_pBuff, nullptr);
    CMemBuffBase<double> c(5);
    EXPECT_NE(c.m_pBuff, nullptr);
    EXPECT_EQ(c.m_nCount, 5);
    c.Free();
    EXPECT_EQ(c.m_pBuff, nullptr);
    EXPECT_EQ(c.m_nCount, 0);
}

TEST(MemBuffBase, ResizeAlwaysClears) {
    CMemBuffBase<CComplexNum> b;
    b.Resize(8);
    ASSERT_EQ(b.m_nCount, 8);
    for (int i = 0; i < 8; ++i)
        b.m_pBuff[i] = CComplexNum(i + 1, -i);
    // Kept to show that a resize to the same count reuses the block; code holding the pointer
    // still finds its values gone.
    CComplexNum* before = b.m_pBuff;
    b.Resize(8); // same count: same block, cleared
    EXPECT_EQ(b.m_pBuff, before);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(b.m_pBuff[i].Norm(), 0.0);
    b.m_pBuff[3] = CComplexNum(1, 1);
    b.Resize(20); // grown: cleared too
    ASSERT_EQ(b.m_nCount, 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(b.m_pBuff[i].Norm(), 0.0);
    b.Resize(0); // keeps the block, holds nothing
    EXPECT_EQ(b.m_nCount, 0);
    EXPECT_NE(b.m_pBuff, nullptr);
}

// Zero and negative counts differ: Resize(0) allocates nothing on an empty buffer and keeps a
// block already held, while a negative count frees the block.
TEST(MemBuffBase, ResizeZeroOnEmptyAndNegative) {
    CMemBuffBase<double> b;
    b.Resize(0);
    EXPECT_EQ(b.m_pBuff, nullptr);
    EXPECT_EQ(b.m_nCount, 0);
    b.Resize(4);
    b.Resize(-3);
    EXPECT_EQ(b.m_pBuff, nullptr);
    EXPECT_EQ(b.m_nCount, 0);
    CMemBuffBase<double> c(-1);
    EXPECT_EQ(c.m_pBuff, nullptr);
    EXPECT_EQ(c.m_nCount, 0);
}

// The contents are not looked at, because without clearing they have no defined value.
TEST(MemBuffBase, ResizeWithoutClearingKeepsTheCount) {
    CMemBuffBase<double> b;
    b.Resize(16, false);
    EXPECT_EQ(b.m_nCount, 16);
    EXPECT_NE(b.m_pBuff, nullptr);
}

TEST(StringChar, CopiesText) {
    CStringChar s("12.5");
    ASSERT_NE(s.Get(), nullptr);
    EXPECT_STREQ(s.Get(), "12.5");
    // Four characters and the closing zero make 5.
    EXPECT_EQ(s.m_buff.m_nCount, 5);
    s.Set("x");
    EXPECT_STREQ(s.Get(), "x");
    s.Set(nullptr); // ignored
    EXPECT_STREQ(s.Get(), "x");
    // Built from null, the object has no text to keep, so Get returns null and not an empty
    // string.
    CStringChar e(nullptr);
    EXPECT_EQ(e.Get(), nullptr);
    CStringChar j("\x93\xfa\x96\x7b"); // Shift-JIS bytes are copied as they are
    EXPECT_STREQ(j.Get(), "\x93\xfa\x96\x7b");
}

} // namespace
