// Result-table cells: "%18e\t" and "%18d\t" without printf, byte for byte what glibc writes.
//
// A double v = m·2^e2 is printed with seven significant digits q = round(v·10^(6-k)), where
// k = floor(log10 v). The product v·10^(6-k) is computed in 128-bit fixed point from a table of
// 64-bit truncated powers of ten. Powers 10^0..10^27 are exact in 64 bits, so for them the
// rounding (half to even on exact ties, as glibc does) is exact. For the others the truncation
// error is below 2^-38 of a unit of q; when the fraction lies within 2^-35 below one half (about
// one value in 2^35, and the exact ties of values of 10^7 and more), or when the rounding mode
// is not to nearest, snprintf writes the cell.
#include "CellFormat.h"

#include <array>
#include <bit>
#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

using u128 = unsigned __int128;

constexpr int kFieldWidth = 18;
constexpr int kCellLength = kFieldWidth + 1; // the field and its tab

// 10^p = mantissa·2^exponent, the mantissa in [2^63, 2^64) rounded down; exact says nothing was
// dropped.
struct Pow10 {
    std::uint64_t mantissa;
    int exponent;
    bool exact;
};

// 10^(6-k) and 10^(k+1) for the decimal exponents k of all doubles, -324 to 308.
constexpr int kMinPow = -323;
constexpr int kMaxPow = 330;

// Unsigned integer of up to 1024 bits, only what building the table needs.
struct BigInt {
    static constexpr int kWords = 32;
    std::uint32_t word[kWords] = {};

    constexpr void Multiply(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& w : word) {
            carry += std::uint64_t(w) * factor;
            w = std::uint32_t(carry);
            carry >>= 32;
        }
    }
    // Rounds down.
    constexpr void Divide(std::uint32_t divisor) {
        std::uint64_t rest = 0;
        for (int i = kWords - 1; i >= 0; --i) {
            rest = (rest << 32) | word[i];
            word[i] = std::uint32_t(rest / divisor);
            rest %= divisor;
        }
    }
    constexpr int BitLength() const {
        for (int i = kWords - 1; i >= 0; --i)
            if (word[i] != 0)
                return 32 * i + 32 - std::countl_zero(word[i]);
        return 0;
    }
    // The value as top·2^exponent with top in [2^63, 2^64), rounded down.
    constexpr Pow10 Top64() const {
        const int n = BitLength();
        std::uint64_t top = 0;
        for (int i = n - 1; i >= n - 64; --i)
            top = (top << 1) | (i >= 0 ? (word[i / 32] >> (i % 32)) & 1 : 0);
        bool exact = true;
        for (int i = n - 65; i >= 0; --i)
            exact = exact && ((word[i / 32] >> (i % 32)) & 1) == 0;
        return {top, n - 64, exact};
    }
};

constexpr std::array<Pow10, kMaxPow - kMinPow + 1> MakePow10Table() {
    std::array<Pow10, kMaxPow - kMinPow + 1> table{};
    // 10^q = 5^q·2^q.
    BigInt five;
    five.word[0] = 1;
    for (int q = 0; q <= kMaxPow; ++q) {
        const Pow10 top = five.Top64();
        table[q - kMinPow] = {top.mantissa, top.exponent + q, top.exact};
        five.Multiply(5);
    }
    // 10^-q = 2^-q·2^-960·(2^960 / 5^q); dividing by 5 q times rounds down as one division does.
    constexpr int kScale = 960;
    BigInt scaled;
    scaled.word[kScale / 32] = std::uint32_t(1) << (kScale % 32);
    for (int q = 1; q <= -kMinPow; ++q) {
        scaled.Divide(5);
        const Pow10 top = scaled.Top64();
        table[-q - kMinPow] = {top.mantissa, top.exponent - kScale - q, false};
    }
    return table;
}

constexpr auto kPow10 = MakePow10Table();

// Doubles m·2^e2 with normalized m, ordered as their values.
constexpr u128 OrderKey(int e2, std::uint64_t m) {
    return (u128(e2 + 2048) << 64) | m;
}

constexpr bool NoMantissaOverflows() {
    for (const Pow10& power : kPow10)
        if (power.mantissa == ~std::uint64_t(0))
            return false;
    return true;
}
static_assert(NoMantissaOverflows(), "a rounded-up mantissa would not fit");

// OrderKey(v) >= kThresholds[j - kMinPow] exactly when v >= 10^j: the mantissa rounded up.
constexpr std::array<u128, kPow10.size()> MakeThresholds() {
    std::array<u128, kPow10.size()> thresholds{};
    for (std::size_t i = 0; i < kPow10.size(); ++i)
        thresholds[i] = OrderKey(kPow10[i].exponent, kPow10[i].mantissa + !kPow10[i].exact);
    return thresholds;
}

constexpr auto kThresholds = MakeThresholds();

constexpr std::array<char, 200> MakeDigitPairs() {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[2 * i] = char('0' + i / 10);
        pairs[2 * i + 1] = char('0' + i % 10);
    }
    return pairs;
}

constexpr auto kDigitPairs = MakeDigitPairs();

inline void PutPair(char* at, unsigned value) {
    std::memcpy(at, &kDigitPairs[2 * value], 2);
}

// glibc's printf rounds in the mode of the x87 control word, which is what fegetround reports on
// x86; a long double sum reads the same mode far more cheaply than the call.
bool RoundsToNearest() {
#if defined(__x86_64__) || defined(__i386__)
    static const volatile long double tiny = 0x1p-70L; // below half a unit of 1.0L either way
    const long double t = tiny;
    return 1.0L + t == 1.0L && 1.0L - t == 1.0L;
#else
    return std::fegetround() == FE_TONEAREST;
#endif
}

int FormatWithPrintf(char* out, double value) {
    return std::snprintf(out, 32, "%18e\t", value);
}

// text right-aligned in the field, then the tab.
int FinishCell(char* out, const char* text, int length) {
    std::memset(out, ' ', kFieldWidth);
    std::memcpy(out + kFieldWidth - length, text, length);
    out[kFieldWidth] = '\t';
    out[kCellLength] = '\0';
    return kCellLength;
}

} // namespace

int FormatCellDouble(char* out, double value) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const int biased = int(bits >> 52) & 0x7ff;
    const std::uint64_t fraction = bits & ((std::uint64_t(1) << 52) - 1);

    if (biased == 0x7ff) {
        if (fraction != 0)
            return negative ? FinishCell(out, "-nan", 4) : FinishCell(out, "nan", 3);
        return negative ? FinishCell(out, "-inf", 4) : FinishCell(out, "inf", 3);
    }
    if (!RoundsToNearest())
        return FormatWithPrintf(out, value);

    std::uint32_t digits = 0; // seven significant digits, 0 for zero
    int k = 0;                // decimal exponent
    if ((bits << 1) != 0) {
        std::uint64_t m = biased != 0 ? fraction | (std::uint64_t(1) << 52) : fraction;
        int e2 = biased != 0 ? biased - 1075 : -1074;
        const int shift = std::countl_zero(m);
        m <<= shift;
        e2 -= shift;
        // floor(log10 2^(e2+63)) is k or k - 1; one more when v reaches the next power of ten.
        k = ((e2 + 63) * 78913) >> 18;
        k += OrderKey(e2, m) >= kThresholds[k + 1 - kMinPow];

        // x = v·10^(6-k) in [10^6, 10^7): whole part and the first 64 bits of the fraction.
        const Pow10& power = kPow10[6 - k - kMinPow];
        const u128 product = u128(m) * power.mantissa;
        const int t = -(e2 + power.exponent) - 64; // fraction bits in the high word, 39..44
        const std::uint64_t high = std::uint64_t(product >> 64);
        const std::uint64_t low = std::uint64_t(product);
        const std::uint64_t whole = high >> t;
        const std::uint64_t rest = (high << (64 - t)) | (low >> t);
        // A truncated power leaves the true fraction in [rest, rest + 2^(64-t) + 1).
        constexpr std::uint64_t kHalfway = std::uint64_t(1) << 63;
        constexpr std::uint64_t kUndecided = std::uint64_t(1) << 29;
        bool up = rest > kHalfway;
        if (rest - (kHalfway - kUndecided) <= kUndecided) {
            if (!power.exact)
                return FormatWithPrintf(out, value);
            // Exact: above halfway when any bit below is set, otherwise a tie to even.
            up = rest == kHalfway && ((low << (64 - t)) != 0 || (whole & 1) != 0);
        }
        digits = std::uint32_t(whole) + (up ? 1 : 0);
        const bool carry = digits == 10000000;
        digits = carry ? 1000000 : digits;
        k += carry;
    }

    // [-]d.dddddde±XX[X], right-aligned: a three-digit exponent moves everything left by one.
    const unsigned exponent = unsigned(k < 0 ? -k : k);
    const int wide = exponent >= 100;
    char* p = out + 6 - wide;
    std::memset(out, ' ', 8);
    // digits/10^6 in fixed point with 48 fraction bits; each multiplication by 100 brings the next
    // two digits into the whole part (exact for every digits < 10^7).
    constexpr int kBits = 48;
    constexpr std::uint64_t kMask = (std::uint64_t(1) << kBits) - 1;
    std::uint64_t y = digits * ((std::uint64_t(1) << kBits) / 1000000 + 1);
    p[-1] = negative ? '-' : ' ';
    p[0] = char('0' + (y >> kBits));
    p[1] = '.';
    y = (y & kMask) * 100;
    PutPair(p + 2, unsigned(y >> kBits));
    y = (y & kMask) * 100;
    PutPair(p + 4, unsigned(y >> kBits));
    y = (y & kMask) * 100;
    PutPair(p + 6, unsigned(y >> kBits));
    p[8] = 'e';
    p[9] = k < 0 ? '-' : '+';
    p[10] = char('0' + exponent / 100);
    PutPair(p + 10 + wide, exponent % 100);
    out[kFieldWidth] = '\t';
    out[kCellLength] = '\0';
    return kCellLength;
}

int FormatCellInt(char* out, int value) {
    std::memset(out, ' ', kFieldWidth);
    char* p = out + kFieldWidth;
    unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
    while (magnitude >= 100) {
        p -= 2;
        PutPair(p, magnitude % 100);
        magnitude /= 100;
    }
    if (magnitude >= 10) {
        p -= 2;
        PutPair(p, magnitude);
    } else {
        *--p = char('0' + magnitude);
    }
    if (value < 0)
        *--p = '-';
    out[kFieldWidth] = '\t';
    out[kCellLength] = '\0';
    return kCellLength;
}
