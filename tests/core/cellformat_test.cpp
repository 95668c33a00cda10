// Result-table cells against glibc's snprintf, byte for byte, over millions of doubles.
#include "CellFormat.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// The bit pattern names a value exactly, including the sign of a zero and the payload of a NaN,
// which decimal output would lose.
std::string Hex(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%016llx",
                  static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(value)));
    return text;
}

// Counts cells that differ from snprintf's and keeps the first one for the failure message.
class Differential {
public:
    // Both buffers are filled while the arguments are evaluated, so they are complete by the time
    // Same compares them.
    void Check(double value) {
        char ours[32];
        char theirs[32];
        if (!Same(ours, FormatCellDouble(Blank(ours), value), theirs,
                  std::snprintf(theirs, sizeof theirs, "%18e\t", value)))
            Record(Hex(value), ours, theirs);
    }
    // The argument's type chooses the overload, so a whole number meant for the double format must
    // be cast to double first.
    void Check(int value) {
        char ours[32];
        char theirs[32];
        if (!Same(ours, FormatCellInt(Blank(ours), value), theirs,
                  std::snprintf(theirs, sizeof theirs, "%18d\t", value)))
            Record(std::to_string(value), ours, theirs);
    }
    // Checks value and its n neighbours on either side.
    void CheckAround(double value, int n) {
        double below = value;
        double above = value;
        Check(value);
        // The steps pass through zero into the other sign and from the largest double into
        // infinity; a NaN stays a NaN.
        for (int i = 0; i < n; ++i) {
            below = std::nextafter(below, -INFINITY);
            above = std::nextafter(above, INFINITY);
            Check(below);
            Check(above);
        }
    }
    void ExpectNoMismatch() const {
        EXPECT_EQ(mismatches_, 0) << "first mismatch of " << checked_ << " values: " << first_;
    }

private:
    static char* Blank(char* cell) {
        // With the cell filled with '#', a missing tab or closing zero shows as a difference and
        // is not hidden by bytes left over from before.
        std::memset(cell, '#', 32);
        return cell;
    }
    bool Same(const char* ours, int length, const char* theirs, int expected) {
        ++checked_;
        // The returned length must match as well as the text. The extra byte takes in the closing
        // zero: 19 characters mean 20 bytes compared.
        return length == expected && std::memcmp(ours, theirs, expected + 1) == 0;
    }
    void Record(const std::string& value, const char* ours, const char* theirs) {
        // Only the first mismatch builds a text, so millions of failures cost no more than
        // counting. The length of our cell is bounded because a faulty one may have no closing
        // zero.
        if (mismatches_++ == 0)
            first_ = value + ": got \"" + std::string(ours, strnlen(ours, 31)) +
                     "\", snprintf gives \"" + theirs + "\"";
    }

    long mismatches_ = 0;
    long checked_ = 0;
    std::string first_;
};

double Parse(const char* text) {
    return std::strtod(text, nullptr);
}

TEST(FormatCellDouble, WritesTheFieldTabAndNul) {
    // The field is 18 wide and the tab makes 19. An exponent of three digits takes its extra place
    // from the blanks on the left, so the length does not change.
    const struct {
        double value;
        const char* cell;
    } cases[] = {
        {0.0, "      0.000000e+00\t"},
        {-0.0, "     -0.000000e+00\t"},
        {1.0, "      1.000000e+00\t"},
        {-1234.5678, "     -1.234568e+03\t"},
        {0.5, "      5.000000e-01\t"},
        {1e100, "     1.000000e+100\t"},
        {-1e-100, "    -1.000000e-100\t"},
        {DBL_MAX, "     1.797693e+308\t"},
        {-DBL_MAX, "    -1.797693e+308\t"},
        {DBL_MIN, "     2.225074e-308\t"},
        {std::numeric_limits<double>::denorm_min(), "     4.940656e-324\t"},
        {-std::numeric_limits<double>::denorm_min(), "    -4.940656e-324\t"},
        {INFINITY, "               inf\t"},
        {-INFINITY, "              -inf\t"},
        {std::numeric_limits<double>::quiet_NaN(), "               nan\t"},
        {-std::numeric_limits<double>::quiet_NaN(), "              -nan\t"},
        // The double nearest 999999.95 lies below the halfway point, the next one above it.
        {999999.95, "      9.999999e+05\t"},
        {std::nextafter(999999.95, INFINITY), "      1.000000e+06\t"},
        {9.9999996e5, "      1.000000e+06\t"},
        {9.9999999e-301, "     1.000000e-300\t"},
        {1.0000005, "      1.000001e+00\t"}, // not a tie: the double is above
        // Exact ties round to the even digit.
        {976.5625, "      9.765625e+02\t"},
        {488.28125, "      4.882812e+02\t"},
        {1464.84375, "      1.464844e+03\t"},
        {12345675.0, "      1.234568e+07\t"},
        {12345665.0, "      1.234566e+07\t"},
    };
    for (const auto& c : cases) {
        char out[32];
        std::memset(out, '#', sizeof out);
        EXPECT_EQ(FormatCellDouble(out, c.value), 19) << Hex(c.value);
        EXPECT_STREQ(out, c.cell) << Hex(c.value);
    }
}

TEST(FormatCellDouble, MatchesPrintfOnEdgeValues) {
    Differential d;
    const double edges[] = {
        0.0,
        -0.0,
        DBL_MAX,
        -DBL_MAX,
        DBL_MIN,
        -DBL_MIN,
        std::numeric_limits<double>::denorm_min(),
        std::nextafter(DBL_MIN, 0.0), // largest subnormal
        INFINITY,
        -INFINITY,
        std::numeric_limits<double>::quiet_NaN(),
        -std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::signaling_NaN(),
        std::bit_cast<double>(std::uint64_t{0xfff0000000000001}), // negative NaN, lowest payload
        std::bit_cast<double>(std::uint64_t{0x7fffffffffffffff}),
    };
    // The neighbours matter here: next to 0.0 lie the smallest subnormals of both signs, and next
    // to DBL_MAX lies infinity.
    for (double v : edges)
        d.CheckAround(v, 3);
    d.ExpectNoMismatch();
}

// Random bits spread the values evenly over all binary exponents, so very large and very small
// numbers are common. About one pattern in 2048 is an infinity or a NaN, some 3900 of the 8
// million. The fixed seed makes a failure repeatable.
TEST(FormatCellDouble, MatchesPrintfOnRandomBitPatterns) {
    Differential d;
    std::mt19937_64 random(20261220);
    for (int i = 0; i < 8'000'000; ++i)
        d.Check(std::bit_cast<double>(random()));
    d.ExpectNoMismatch();
}

TEST(FormatCellDouble, MatchesPrintfOnTypicalMagnitudes) {
    Differential d;
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> exponent(-30.0, 30.0);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::normal_distribution<double> noise(0.0, 1.0);
    for (int i = 0; i < 1'500'000; ++i) {
        // Drawing the exponent evenly gives each power of ten from -30 to 30 the same share; the
        // sign alternates with i.
        d.Check(std::pow(10.0, exponent(random)) * (i % 2 ? 1.0 : -1.0));
        d.Check(unit(random) * 1000.0);
        d.Check(noise(random));
    }
    d.ExpectNoMismatch();
}

// d.dddddd5·10^k for every decimal exponent, and the doubles on either side of it.
TEST(FormatCellDouble, MatchesPrintfNearHalfwayPoints) {
    Differential d;
    std::mt19937_64 random(11);
    std::uniform_int_distribution<int> digits(1000000, 9999999);
    for (int k = -323; k <= 308; ++k) {
        for (int i = 0; i < 600; ++i) {
            // The first two are the extremes: 9.9999995 may round up to 10 and so change the
            // exponent, and 1.0000005 is the lowest. The others are random.
            const int q = i == 0 ? 9999999 : i == 1 ? 1000000 : digits(random);
            char text[40];
            // Puts the digits and a closing 5 together: q = 1234567 with k = 3 gives
            // "1.2345675e3". Most such texts have no exact double, so the neighbours on both sides
            // are checked too.
            std::snprintf(text, sizeof text, "%d.%06d5e%d", q / 1000000, q % 1000000, k);
            d.CheckAround(Parse(text), 3);
        }
    }
    d.ExpectNoMismatch();
}

// (q + 1/2)·10^(k-6), built exactly as an odd integer times a power of two.
TEST(FormatCellDouble, MatchesPrintfOnExactTies) {
    Differential d;
    std::mt19937_64 random(13);
    std::uniform_int_distribution<std::int64_t> digits(1000000, 9999999);
    // Outside this range no exact tie exists. For k = -5 the odd factor would have to be a
    // multiple of 5^11 = 48828125, above its limit of 19999999. For k = 20 even the smallest,
    // 2000001 times 5^14, is more than 2^53.
    for (int k = -4; k <= 19; ++k) {
        std::int64_t five = 1; // 5^|k-6|
        for (int i = 0; i < std::abs(k - 6); ++i)
            five *= 5;
        int found = 0;
        for (int attempt = 0; attempt < 20000; ++attempt) {
            // odd = 2q + 1, and mantissa·2^(k-7) = odd·10^(k-6) / 2.
            std::int64_t odd;
            std::int64_t mantissa;
            if (k >= 6) {
                odd = 2 * digits(random) + 1;
                mantissa = odd * five;
                // From 2^53 on, an odd integer no longer fits a double exactly, and the value
                // built from it would not be a tie.
                if (mantissa >= std::int64_t{1} << 53)
                    continue;
            } else {
                // Below k = 6 the power of five divides, so odd must be a multiple of it. For k =
                // 2, a mantissa of 15625 times 625 gives odd = 9765625, and 15625 / 2^5 =
                // 488.28125, halfway between 4.882812e+02 and 4.882813e+02.
                std::uniform_int_distribution<std::int64_t> cofactor(2000001 / five,
                                                                     19999999 / five);
                // Setting the lowest bit makes the number odd but can push it past the range just
                // drawn, hence the check after it.
                mantissa = cofactor(random) | 1;
                odd = mantissa * five;
                if (odd < 2000001 || odd > 19999999)
                    continue;
            }
            const double tie = std::ldexp(static_cast<double>(mantissa), k - 7);
            d.CheckAround(tie, 1);
            d.CheckAround(-tie, 1);
            ++found;
        }
        // Without this, an exponent for which each attempt was thrown away would pass unnoticed.
        EXPECT_GT(found, 0) << "no tie built for k = " << k;
    }
    d.ExpectNoMismatch();
}

TEST(FormatCellDouble, MatchesPrintfAroundPowersOfTenAndTwo) {
    Differential d;
    // 1e-324 is less than half the smallest subnormal and parses as 0, so the sweep starts at the
    // very bottom of the range.
    for (int k = -324; k <= 308; ++k) {
        char text[16];
        std::snprintf(text, sizeof text, "1e%d", k);
        d.CheckAround(Parse(text), 4);
    }
    // From 2^-1074, the smallest subnormal, to 2^1023, the largest power of two a double holds.
    // The gap between neighbours changes at each power.
    for (int e = -1074; e <= 1023; ++e)
        d.CheckAround(std::ldexp(1.0, e), 2);
    d.ExpectNoMismatch();
}

// Every digit string d.dddddd, as the integers 1000000 to 9999999.
TEST(FormatCellDouble, MatchesPrintfForEverySevenDigitMantissa) {
    Differential d;
    // These whole numbers are exact as doubles and fill all seven digits, so each must come out
    // without any rounding. The cast selects the check for doubles.
    for (int q = 1000000; q <= 9999999; ++q)
        d.Check(static_cast<double>(q));
    d.ExpectNoMismatch();
}

TEST(FormatCellDouble, MatchesPrintfOnSubnormals) {
    Differential d;
    const double smallest = std::numeric_limits<double>::denorm_min();
    // Multiples of the smallest subnormal have few significant bits, which the random patterns
    // below would hardly reach.
    for (int m = 1; m <= 20000; ++m)
        d.Check(m * smallest);
    std::mt19937_64 random(17);
    for (int i = 0; i < 200000; ++i) {
        // Keeping only the 52 fraction bits leaves the exponent field at zero, which makes the
        // value subnormal. Every second one gets the sign bit.
        const std::uint64_t bits = random() & ((std::uint64_t{1} << 52) - 1);
        d.Check(std::bit_cast<double>(bits | (i % 2 ? std::uint64_t{1} << 63 : 0)));
    }
    d.ExpectNoMismatch();
}

// printf rounds in the current rounding mode; the cells follow it.
TEST(FormatCellDouble, MatchesPrintfInEveryRoundingMode) {
    const int saved = std::fegetround();
    for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO, FE_TONEAREST}) {
        ASSERT_EQ(std::fesetround(mode), 0);
        Differential d;
        std::mt19937_64 random(19);
        for (int i = 0; i < 20000; ++i)
            d.Check(std::bit_cast<double>(random()));
        // Both signs are needed, as upward and downward rounding treat them in opposite ways:
        // 999999.95 gives 1.000000e+06 upward and 9.999999e+05 downward.
        d.Check(999999.95);
        d.Check(-999999.95);
        d.Check(976.5625);
        d.Check(-488.28125);
        // The mode belongs to the whole thread, so it is put back before the result is reported
        // and before other tests run.
        std::fesetround(saved);
        d.ExpectNoMismatch();
    }
}

TEST(FormatCellInt, WritesTheFieldTabAndNul) {
    const struct {
        int value;
        const char* cell;
    } cases[] = {
        {0, "                 0\t"},       {-1, "                -1\t"},
        {1024, "              1024\t"},    {INT_MAX, "        2147483647\t"},
        {INT_MIN, "       -2147483648\t"},
    };
    for (const auto& c : cases) {
        char out[32];
        std::memset(out, '#', sizeof out);
        EXPECT_EQ(FormatCellInt(out, c.value), 19) << c.value;
        EXPECT_STREQ(out, c.cell) << c.value;
    }
}

TEST(FormatCellInt, MatchesPrintf) {
    Differential d;
    // INT_MIN is the value whose negation does not fit an int, so a formatter that simply flips
    // the sign would fail on it.
    for (int v : {0, INT_MAX, INT_MIN, INT_MIN + 1, INT_MAX - 1})
        d.Check(v);
    // The digit count changes at each power of ten. The loop variable is a long long because the
    // step after 1000000000 would overflow an int.
    for (long long power = 1; power <= INT_MAX; power *= 10) {
        for (long long delta = -2; delta <= 2; ++delta) {
            if (power + delta <= INT_MAX) {
                d.Check(static_cast<int>(power + delta));
                d.Check(static_cast<int>(-(power + delta)));
            }
        }
    }
    for (int v = -100000; v <= 100000; ++v)
        d.Check(v);
    std::mt19937 random(23);
    // The generator gives 32 random bits, so the cast reaches negative and positive values over
    // the whole range of int.
    for (int i = 0; i < 1'000'000; ++i)
        d.Check(static_cast<int>(random()));
    d.ExpectNoMismatch();
}

} // namespace
