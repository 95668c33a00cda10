// The "%lf" scanner against the C library's own fscanf: outcome, value bits and position.
#include "NumScan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// The value is kept as bits because comparing doubles would call -0 equal to 0 and a NaN different
// from itself. Bits stay 0 unless rc is 1, so two failures compare equal on rc and pos alone.
struct Outcome {
    int rc;             // 1 value, 0 matching failure, -1 end of input
    std::uint64_t bits; // value bits when rc == 1
    long pos;           // stream position afterwards
    bool operator==(const Outcome&) const = default;
};

// gtest finds this by argument lookup and uses it to print the vectors' elements when ASSERT_EQ
// fails.
void PrintTo(const Outcome& o, std::ostream* os) {
    *os << "{rc " << o.rc << " bits " << std::hex << o.bits << std::dec << " pos " << o.pos << "}";
}

std::uint64_t Bits(double d) {
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

// Repeated fscanf("%lf") over the text until it stops converting.
std::vector<Outcome> ByLibc(const std::string& text) {
    std::vector<Outcome> out;
    // fmemopen may refuse a size of zero, so the answer for empty text, end of input at position
    // 0, is given directly.
    if (text.empty())
        return {{-1, 0, 0}};
    // The explicit size makes a NUL byte ordinary data instead of the end of the text. Mode "r"
    // never writes, which makes the const_cast acceptable.
    FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    for (;;) {
        double d = 0.0;
        int rc = std::fscanf(f, "%lf", &d);
        // The stopping outcome is recorded too, before the loop ends. "1 2" gives 1 at position 1,
        // 2 at position 3, then rc -1 at position 3.
        out.push_back({rc == 1 ? 1 : (rc == 0 ? 0 : -1), rc == 1 ? Bits(d) : 0, std::ftell(f)});
        if (rc != 1)
            break;
    }
    std::fclose(f);
    return out;
}

// Builds the same list as ByLibc with ScanLfItem, one item per round. Positions are offsets from
// the start of the text, to compare with what ftell reports.
std::vector<Outcome> ByScanner(const std::string& text) {
    std::vector<Outcome> out;
    const char* b = text.data();
    const char* e = b + text.size();
    const char* p = b;
    for (;;) {
        // fscanf skips white space before %lf by itself; here the caller does it, and running out
        // of text while skipping is the end of input. The cast keeps bytes such as 0xa0 from
        // turning negative where char is signed.
        while (p < e && IsScanSpace(static_cast<unsigned char>(*p)))
            ++p;
        if (p == e) {
            out.push_back({-1, 0, static_cast<long>(p - b)});
            break;
        }
        double d = 0.0;
        std::size_t used = 0;
        // The true says that no text follows e, so the scanner has to decide and NeedMore is an
        // error.
        ScanResult r = ScanLfItem(p, e, true, &d, &used);
        EXPECT_NE(r, ScanResult::NeedMore);
        // Advance on failure as well: the characters a failed item used up are part of the
        // position compared with libc.
        p += used;
        if (r == ScanResult::Number) {
            out.push_back({1, Bits(d), static_cast<long>(p - b)});
        } else {
            out.push_back({0, 0, static_cast<long>(p - b)});
            break;
        }
    }
    return out;
}

std::string Show(const std::vector<Outcome>& v) {
    std::string s;
    for (const Outcome& o : v) {
        char line[96];
        double d;
        std::memcpy(&d, &o.bits, sizeof d);
        // %a shows the value exactly, so results that differ only in the last bit look different
        // in the message.
        std::snprintf(line, sizeof line, "[rc %d %a pos %ld] ", o.rc, d, o.pos);
        s += line;
    }
    return s;
}

// A failed ASSERT_EQ returns from this helper only, and the calling loop goes on to the next text.
// The text is printed because the reported line is the same for every caller.
void ExpectSame(const std::string& text) {
    auto ref = ByLibc(text);
    auto ours = ByScanner(text);
    ASSERT_EQ(ref, ours) << "text \"" << text << "\"\nlibc:    " << Show(ref)
                         << "\nscanner: " << Show(ours);
}

// A cut of the text before the item ends either asks for more or gives the full answer.
void ExpectCutsAgree(const std::string& item) {
    double whole = 0.0;
    std::size_t wholeUsed = 0;
    const char* p = item.data();
    ScanResult full = ScanLfItem(p, p + item.size(), true, &whole, &wholeUsed);
    // Cuts run from one character to one short of the whole, so an empty or one-character item has
    // none.
    for (std::size_t k = 1; k < item.size(); ++k) {
        double d = 0.0;
        std::size_t used = 0;
        ScanResult r = ScanLfItem(p, p + k, false, &d, &used);
        // In "12abc" the cut "12" could still grow, so asking for more is fine. Once "12a" is seen
        // the number has ended, and any answer given there must be that of the whole item.
        if (r == ScanResult::NeedMore)
            continue;
        ASSERT_EQ(r, full) << item << " cut at " << k;
        ASSERT_EQ(used, wholeUsed) << item << " cut at " << k;
        if (r == ScanResult::Number) {
            ASSERT_EQ(Bits(d), Bits(whole)) << item << " cut at " << k;
        }
    }
}

// Shared by the libc comparison, the follow-character test and the cut test, so a new entry is
// covered by all three. Several entries sit on rounding ties: 9007199254740993 is 2^53 + 1,
// halfway between two doubles, and goes to the even ...992, while the same number with a far-out
// trailing 1 goes up to ...994. "\xa0" and "1" are separate literals because "\xa01" would be read
// as one longer hex escape.
const char* const kTokens[] = {
    "0",
    "1",
    "12",
    "-0",
    "+0",
    "-1",
    "+1",
    "1.",
    ".5",
    "-.5",
    "+.5",
    "1.5",
    "0.1",
    "3.0e-4",
    "1E+03",
    "1e3",
    "1e",
    "1e+",
    "1e-",
    "1E",
    "1e+-5",
    "1e-+5",
    "1ee5",
    "1e5e3",
    "1e5.3",
    "1.2.3",
    "-",
    "+",
    ".",
    "+.",
    "-.",
    "..5",
    ".e5",
    "e5",
    "E",
    "+-1",
    "-+1",
    "--1",
    "++1",
    "-e1",
    "0x",
    "0X",
    "0x1",
    "0X1P3",
    "0x1.8p3",
    "-0x1.8p3",
    "+0x1.8p3",
    "0x.8p1",
    "0x.",
    "-0x.",
    "0x.p1",
    "0xp1",
    "0xg",
    "0x1g",
    "0x1p",
    "0x1p+",
    "0x1p-",
    "0x1e3",
    "0x1p1e",
    "0x1.fffffffffffff8p1023",
    "0x1.fffffffffffffp1023",
    "0x1p1024",
    "0x1p-1074",
    "0x1p-1075",
    "0x1.8p-1075",
    "0x1p-1076",
    "0x1.0000000000000800000000001p0",
    "0x1.00000000000008p0",
    "0x1.00000000000018p0",
    "0x123456789abcdef0123456789p-100",
    "00x1",
    "0xx1",
    "0x0x1",
    "0.x1",
    "0e",
    "0e1",
    "0p1",
    "inf",
    "INF",
    "Inf",
    "-inf",
    "+inf",
    "infinity",
    "INFINITY",
    "-Infinity",
    "infinit",
    "infini",
    "infin",
    "infi",
    "in",
    "i",
    "infx",
    "inf5",
    "infinityx",
    "infinity5",
    "iNfInItY",
    "nan",
    "NAN",
    "NaN",
    "-nan",
    "+nan",
    "nan(123)",
    "nan()",
    "nan(abc)x",
    "na",
    "n",
    "nan5",
    "nanx",
    "-n",
    "-i",
    "-in",
    "nan(",
    "ninf",
    "in f",
    "12abc",
    "12,5",
    "1,2",
    "12e",
    "12e+x",
    "12.5.6",
    "1.5e3x",
    "12-3",
    "12+3",
    "1.7976931348623157e308",
    "1.7976931348623158e308",
    "1.7976931348623159e308",
    "1.797693134862315807e308",
    "1e308",
    "1e309",
    "-1e309",
    "1e400",
    "1e-400",
    "-1e-400",
    "2.2250738585072014e-308",
    "2.2250738585072011e-308",
    "4.9406564584124654e-324",
    "2.4703282292062328e-324",
    "2.4703282292062327e-324",
    "2.4703282292062327208e-324",
    "1e-320",
    "5e-324",
    "3e-324",
    "2e-324",
    "1e-323",
    "7.4109846876186982e-324",
    "1e99999999999999999999",
    "1e-99999999999999999999",
    "0e99999999999999999999",
    "0.0000000000000000000000000000000000000001e40",
    "100000000000000000000000e-23",
    "9007199254740993",
    "9007199254740992.5",
    "9007199254740993.0000000000000000000000001",
    "0.1000000000000000055511151231257827021181583404541015625",
    "0.10000000000000000555111512312578270211815834045410156251",
    "0.10000000000000000555111512312578270211815834045410156249",
    "000000000000000000000000000000000001",
    "0000.0000",
    "-0.0e0",
    "1e0000000000000000005",
    "\t5",
    "\n5",
    "\v5",
    "\f5",
    "\r5",
    " \t\n\v\f\r5 ",
    "5\n",
    "",
    " ",
    "\n\n",
    "1 2 3",
    "1\t2\n3\r\n",
    "1 x",
    "x",
    "#1",
    "1;2",
    "\x01",
    "1\x01",
    "\xa0"
    "1",
    "1\xa0",
    "\xe3\x81\x82",
    "1 2 nan inf 0x1p3 1e 4",
    "1e 5",
    "0x 5",
    "inf inity",
    "1.e5",
    "1.e",
};

} // namespace

TEST(NumScan, TokenTableMatchesLibc) {
    for (const char* t : kTokens)
        ExpectSame(t);
}

TEST(NumScan, NulByteIsNotANumber) {
    // The length is passed because a string built from the bare literal would stop at the NUL.
    ExpectSame(std::string("1 \0 2", 5));
    ExpectSame(std::string("1\0", 2));
}

TEST(NumScan, TokensWithEveryFollowingCharacterMatchLibc) {
    // A following character can continue a token as well as end it: "0" and "x" make the prefix
    // "0x", "1e" and "5" make a full exponent. The empty string repeats the plain table.
    const char* follow[] = {"",  " ", "\n", "x", "5", ".", "e", "E", "+", "-",
                            "p", "a", "i",  "n", "(", "0", "f", "y", "t"};
    for (const char* t : kTokens)
        for (const char* f : follow)
            ExpectSame(std::string(t) + f);
}

TEST(NumScan, CutsOfAnItemAskForMoreOrAgree) {
    for (const char* t : kTokens)
        ExpectCutsAgree(t);
    // The digits alone exceed the double range, but the exponent brings the value back to about
    // 7.8e99, so an early answer from a cut inside the exponent would be wrong.
    ExpectCutsAgree(std::string(3000, '7') + "e-2900");
}

TEST(NumScan, LongMantissasMatchLibc) {
    // A fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937_64 rng(12345);
    for (int k = 0; k < 2000; ++k) {
        std::string s;
        if (rng() % 2)
            s += "0.";
        int len = 17 + static_cast<int>(rng() % 1200);
        for (int i = 0; i < len; ++i)
            s += static_cast<char>('0' + rng() % 10);
        // Subtracting len / 2 offsets part of the mantissa's size. With 100 digits the exponent
        // runs from -450 to 349, so without the "0." the values reach from underflow to overflow.
        if (rng() % 2)
            s.append("e").append(std::to_string(static_cast<int>(rng() % 800) - 400 - len / 2));
        ExpectSame(s);
    }
    // Halfway cases: 2^53 + 1 and its neighbours, with trailing digits far out.
    ExpectSame("9007199254740993" + std::string(5000, '0'));
    ExpectSame("9007199254740993" + std::string(5000, '0') + "1");
    // The 1 after 5000 zeros breaks the tie, so the result rounds up to ...994; a scanner that
    // dropped far digits would give ...992.
    ExpectSame("9007199254740993." + std::string(5000, '0') + "1");
    // This is 1e400 and the next about 1e-401, beyond the double range on either side, without any
    // exponent to show it.
    ExpectSame("1" + std::string(400, '0'));
    ExpectSame("0." + std::string(400, '0') + "1");
    ExpectSame(std::string(100000, '1'));
}

TEST(NumScan, RandomNumbersMatchLibc) {
    static const char kHexDigits[] = "0123456789abcdefABCDEF";
    std::mt19937_64 rng(20261220);
    // The length may be 0, which is how incomplete forms such as ".", "0x" or "1e" come about. The
    // first ten characters of kHexDigits are the decimal digits; all 22 serve for hex.
    auto digits = [&](int maxLen, bool hex) {
        std::string s;
        int len = static_cast<int>(rng() % (maxLen + 1));
        for (int i = 0; i < len; ++i)
            s += hex ? kHexDigits[rng() % 22] : kHexDigits[rng() % 10];
        return s;
    };
    for (int k = 0; k < 300000; ++k) {
        std::string s;
        if (rng() % 3 == 0)
            s += "+-"[rng() % 2];
        bool hex = rng() % 5 == 0;
        if (hex)
            s += rng() % 2 ? "0x" : "0X";
        s += digits(hex ? 18 : 25, hex);
        if (rng() % 2)
            s += '.' + digits(hex ? 18 : 25, hex);
        if (rng() % 2) {
            s += hex ? "pP"[rng() % 2] : "eE"[rng() % 2];
            if (rng() % 2)
                s += "+-"[rng() % 2];
            // Exponent digits are decimal for hex numbers too. Three in four are 0 to 399, past
            // the decimal limit near 308; the rest are up to four digits, possibly none or with
            // leading zeros.
            s += rng() % 4 ? std::to_string(rng() % 400) : digits(4, false);
        }
        if (rng() % 4 == 0)
            s += " +-.eExp0123456789a"[rng() % 19];
        ExpectSame(s);
    }
}

TEST(NumScan, RandomCharacterSoupMatchesLibc) {
    std::mt19937_64 rng(7);
    // Built only from characters that mean something in a number, plus white space and a comma, so
    // short random strings often get partway into a valid form. The -1 below leaves out the
    // terminating NUL.
    const char alphabet[] = "0123456789+-.eEpPxXaAbBfFiInNtTyY() \t\n\r\v\f,";
    for (int k = 0; k < 300000; ++k) {
        std::string s;
        int len = 1 + static_cast<int>(rng() % 14);
        for (int i = 0; i < len; ++i)
            s += alphabet[rng() % (sizeof alphabet - 1)];
        ExpectSame(s);
    }
}

TEST(NumScan, RandomDoublesRoundTripLikeLibc) {
    std::mt19937_64 rng(99);
    for (int k = 0; k < 200000; ++k) {
        // Random bits, unlike random values, reach all exponents, and also subnormals, infinities
        // and NaNs.
        std::uint64_t b = rng();
        double d;
        std::memcpy(&d, &b, sizeof d);
        char text[64];
        const char* fmt[] = {"%.17g", "%.16e", "%a", "%.3g", "%.25e", "%f"};
        // "%f" of a large value can need over 300 characters and is cut to 63. That does no harm,
        // since both readers get the same text and the result is not compared with d; "%.3g" loses
        // digits anyway.
        std::snprintf(text, sizeof text, fmt[k % 6], d);
        ExpectSame(text);
    }
}
