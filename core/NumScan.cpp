// "%lf" item scanner: glibc's scanning rules for the extent, std::from_chars for the value.
#include "NumScan.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr int kEnd = -1;

inline int Lower(int c) {
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}
inline bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}
inline bool IsXDigit(int c) {
    return IsDigit(c) || (Lower(c) >= 'a' && Lower(c) <= 'f');
}

// Rough binary magnitude of a token whose value from_chars found out of range: only its sign
// matters (positive: overflow to infinity, negative: underflow to zero).
double OutOfRangeValue(const char* s, const char* e, bool hex) {
    const int digitBits = hex ? 4 : 1; // decimal positions are compared against 0 only
    std::int64_t pos = 0;              // position of the first non-zero digit, in digits
    bool seenNonZero = false, dot = false;
    std::int64_t intDigits = 0, leadFrac = 0;
    const char* q = s;
    for (; q < e; ++q) {
        int c = static_cast<unsigned char>(*q);
        if (c == '.') {
            dot = true;
        } else if (hex ? IsXDigit(c) : IsDigit(c)) {
            if (!seenNonZero && c != '0') {
                seenNonZero = true;
                pos = dot ? -leadFrac - 1 : 0;
            }
            if (seenNonZero && !dot)
                ++intDigits;
            if (!seenNonZero && dot)
                ++leadFrac;
        } else {
            break;
        }
    }
    if (!seenNonZero)
        return 0.0;
    std::int64_t mag = (pos == 0 ? intDigits - 1 : pos) * digitBits;
    if (q < e && Lower(static_cast<unsigned char>(*q)) == (hex ? 'p' : 'e')) {
        const char* r = q + 1;
        bool neg = false;
        if (r < e && (*r == '+' || *r == '-'))
            neg = *r++ == '-';
        std::int64_t x = 0;
        for (; r < e && IsDigit(static_cast<unsigned char>(*r)); ++r)
            if (x < (std::int64_t(1) << 40))
                x = x * 10 + (*r - '0');
        mag += neg ? -x : x;
    }
    return mag >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

// Eight ASCII digits (first character most significant) as one number (SWAR).
inline std::uint64_t EightDigitsValue(std::uint64_t v) {
    v = ((v & 0x0F0F0F0F0F0F0F0F) * 2561) >> 8;
    v = ((v & 0x00FF00FF00FF00FF) * 6553601) >> 16;
    return ((v & 0x0000FFFF0000FFFF) * 42949672960001) >> 32;
}

// Appends the leading digits among the eight bytes at q to m (modulo 2^64); returns their count.
inline int EightDigits(const char* q, std::uint64_t& m) {
    static constexpr std::uint64_t kPow10u[] = {1,      10,      100,      1000,     10000,
                                                100000, 1000000, 10000000, 100000000};
    constexpr std::uint64_t kZeros = 0x3030303030303030;
    std::uint64_t v;
    std::memcpy(&v, q, 8);
    // A byte is a digit when its high nibble is 3 and adding 6 keeps it so. A carry out of a
    // byte >= 0xFA only disturbs bytes after the first non-digit.
    const std::uint64_t bad = ((v & 0xF0F0F0F0F0F0F0F0) ^ kZeros) |
                              (((v + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0) ^ kZeros);
    const int n = std::countr_zero(bad) / 8;
    const int half = 32 - 4 * n; // the digits to the top bytes in two shifts, defined for n = 0
    m = m * kPow10u[n] + EightDigitsValue((v << half) << half);
    return n;
}

// Appends the digits at q to m while at most 19 were seen in all (total); returns their end.
inline const char* ReadDigits(const char* q, std::uint64_t& m, int& total) {
    while (total <= 19) {
        const int n = EightDigits(q, m);
        q += n;
        total += n;
        if (n < 8)
            break;
    }
    return q;
}

// ScanPlain never looks at more than this many bytes from the start of the item (29 at most:
// a sign, 19 digits, a point, then a last 8-byte load, or an exponent of five digits).
constexpr std::ptrdiff_t kPlainWindow = 32;

// The common item: [sign] digits [. digits] [e [sign] digits] followed by white space, with at
// most 19 digits and a small exponent. The value is then one exact multiplication or division
// of two exactly representable doubles, hence correctly rounded as strtod's. Returns the end of
// the item, or null for anything else (0x, inf, nan, long mantissas, other endings), which the
// full rules decide. p must have kPlainWindow readable bytes.
inline const char* ScanPlain(const char* p, double* value) {
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* q = p;
    const bool neg = *q == '-';
    q += neg || *q == '+';
    std::uint64_t m = 0;
    int digits = 0, frac = 0;
    if (IsDigit(q[0]) && q[1] == '.') { // one digit before the point, as "%e" and often "%g" give
        m = static_cast<std::uint64_t>(q[0] - '0');
        digits = 1;
        ++q;
    } else {
        q = ReadDigits(q, m, digits);
    }
    if (*q == '.') {
        const char* f0 = ++q;
        q = ReadDigits(q, m, digits);
        frac = static_cast<int>(q - f0);
    }
    if (digits == 0 || digits > 19)
        return nullptr;
    int e10 = 0;
    if (Lower(*q) == 'e') {
        ++q;
        const bool eneg = *q == '-';
        q += eneg || *q == '+';
        const char* x0 = q;
        while (q - x0 < 6 && IsDigit(*q))
            e10 = e10 * 10 + (*q++ - '0');
        if (q == x0 || q - x0 >= 6)
            return nullptr;
        if (eneg)
            e10 = -e10;
    }
    if (!IsScanSpace(static_cast<unsigned char>(*q)))
        return nullptr;
    e10 -= frac;
    if (m > (std::uint64_t(1) << 53) || e10 < -22 || e10 > 22)
        return nullptr;
    const double v =
        e10 < 0 ? static_cast<double>(m) / kPow10[-e10] : static_cast<double>(m) * kPow10[e10];
    // The sign without a branch: v is +0 or positive, so setting the sign bit negates it.
    *value = std::bit_cast<double>(std::bit_cast<std::uint64_t>(v) | std::uint64_t(neg) << 63);
    return q;
}

} // namespace

ScanResult ScanLfItem(const char* p, const char* end, bool atEof, double* value,
                      std::size_t* consumed) {
    const std::size_t n = static_cast<std::size_t>(end - p);
    // The common item in place, or in a copy of a short rest, where a blank stands for the end
    // of input and a zero byte for text not read yet.
    if (end - p >= kPlainWindow) {
        if (const char* q = ScanPlain(p, value)) {
            *consumed = static_cast<std::size_t>(q - p);
            return ScanResult::Number;
        }
    } else {
        char rest[kPlainWindow] = {};
        std::memcpy(rest, p, n);
        rest[n] = atEof ? ' ' : '\0';
        if (const char* q = ScanPlain(rest, value)) {
            *consumed = static_cast<std::size_t>(q - rest);
            return ScanResult::Number;
        }
    }
    std::size_t i = 0; // characters read so far
    int c = 0;
    // Reads the next character into c (kEnd at the end of input) or asks for more text.
#define QV_READ()                                                                                  \
    do {                                                                                           \
        if (i < n)                                                                                 \
            c = static_cast<unsigned char>(p[i++]);                                                \
        else if (atEof)                                                                            \
            c = kEnd;                                                                              \
        else                                                                                       \
            return ScanResult::NeedMore;                                                           \
    } while (0)
#define QV_FAIL()                                                                                  \
    do {                                                                                           \
        *consumed = i;                                                                             \
        return ScanResult::Failure;                                                                \
    } while (0)

    QV_READ();
    bool neg = false;
    std::size_t signLen = 0;
    if (c == '-' || c == '+') {
        neg = c == '-';
        signLen = 1;
        QV_READ();
        if (c == kEnd)
            QV_FAIL();
    }
    // "nan" and "inf"/"infinity": the character that breaks the word is taken (not put back).
    if (Lower(c) == 'n' || Lower(c) == 'i') {
        const char* word = Lower(c) == 'n' ? "an" : "nf";
        for (const char* w = word; *w; ++w) {
            QV_READ();
            if (c == kEnd || Lower(c) != *w)
                QV_FAIL();
        }
        double v = std::numeric_limits<double>::quiet_NaN();
        if (word[0] == 'n') {
            v = std::numeric_limits<double>::infinity();
            QV_READ();
            if (c != kEnd) {
                if (Lower(c) == 'i') {
                    for (const char* w = "nity"; *w; ++w) {
                        QV_READ();
                        if (c == kEnd || Lower(c) != *w)
                            QV_FAIL();
                    }
                } else {
                    --i; // put back
                }
            }
        }
        *value = neg ? -v : v;
        *consumed = i;
        return ScanResult::Number;
    }

    bool hex = false, gotDigit = false, gotDot = false, gotE = false;
    int expChar = 'e';
    if (c == '0') {
        QV_READ();
        if (Lower(c) == 'x') {
            hex = true;
            expChar = 'p';
            QV_READ();
        } else {
            gotDigit = true;
        }
    }
    std::size_t len = i - (c == kEnd ? 0 : 1); // characters taken into the number so far
    for (;;) {
        if (IsDigit(c)) {
            gotDigit = true;
        } else if (!gotE && hex && IsXDigit(c)) {
            gotDigit = true;
        } else if (gotE && Lower(static_cast<unsigned char>(p[len - 1])) == expChar &&
                   (c == '-' || c == '+')) {
        } else if (gotDigit && !gotE && Lower(c) == expChar) {
            gotE = gotDot = true;
        } else if (!gotDot && c == '.') {
            gotDot = true;
        } else {
            if (c != kEnd)
                --i; // put back
            break;
        }
        len = i;
        QV_READ();
        if (c == kEnd)
            break;
    }
    *consumed = i;
    if (i == signLen || (hex && i == signLen + 2))
        return ScanResult::Failure;

    // The value is what strtod makes of the taken text.
    const char* s = p + signLen + (hex ? 2 : 0);
    const char* e = p + i;
    double v = 0.0;
    auto r = std::from_chars(s, e, v, hex ? std::chars_format::hex : std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) {
        if (!hex)
            return ScanResult::Failure;
        v = 0.0; // "0x." : strtod takes the leading "0"
    } else if (r.ec == std::errc::result_out_of_range) {
        v = OutOfRangeValue(s, e, hex);
    }
    *value = neg ? -v : v;
    return ScanResult::Number;
#undef QV_READ
#undef QV_FAIL
}

namespace {
constexpr std::size_t kReadSize = std::size_t(1) << 18; // reads of 256 KB stay in the cache
constexpr std::int64_t kSmallestRead = 4096;
constexpr int kStopSliceMs = 50; // how long a wait for a stream's data goes without a stop test

// The bytes a read asks for: kReadSize, or fewer when the input ends at a known offset sooner
// (a small file, a piece of one), so that a short input gets a small buffer.
std::size_t ReadSizeFor(std::int64_t offset, std::int64_t end) {
    if (end < 0)
        return kReadSize;
    return static_cast<std::size_t>(std::clamp<std::int64_t>(end - offset + 1, kSmallestRead,
                                                             static_cast<std::int64_t>(kReadSize)));
}
} // namespace

CNumberReader::CNumberReader(int fd, std::int64_t offset) : CNumberReader(fd, offset, -1) {}

CNumberReader::CNumberReader(int fd, std::int64_t offset, std::int64_t end)
    : m_fd(fd), m_nReadSize(ReadSizeFor(offset, end)), m_buf(m_nReadSize), m_nBufOffset(offset),
      m_nLimit(end) {
    const int saved = errno;
    m_bSequential = lseek(fd, 0, SEEK_CUR) < 0 && errno == ESPIPE;
    errno = saved;
}

bool CNumberReader::StopNow() {
    if (m_pStop && m_pStop->load(std::memory_order_relaxed) == 1)
        m_bStopped = m_bEof = true;
    return m_bStopped;
}

ssize_t CNumberReader::ReadAt(char* dst, std::size_t want, std::int64_t at) {
    for (;;) {
        if (m_bSequential && m_pStop) {
            // A writer may hold the stream open without writing: wait in slices.
            pollfd p{m_fd, POLLIN, 0};
            const int r = poll(&p, 1, kStopSliceMs);
            if (StopNow())
                return -1;
            if (r == 0 || (r < 0 && errno == EINTR))
                continue;
        }
        const ssize_t got = m_bSequential ? read(m_fd, dst, want) : pread(m_fd, dst, want, at);
        if (got < 0 && errno == EINTR)
            continue;
        return got;
    }
}

bool CNumberReader::Refill() {
    if (m_bEof || StopNow())
        return false;
    if (m_nBeg > 0) {
        std::memmove(m_buf.data(), m_buf.data() + m_nBeg, m_nEnd - m_nBeg);
        m_nEnd -= m_nBeg;
        m_nBufOffset += static_cast<std::int64_t>(m_nBeg);
        m_nBeg = 0;
        m_buf[m_nEnd] = '\0';
    }
    const std::int64_t at = m_nBufOffset + static_cast<std::int64_t>(m_nEnd);
    if (m_nLimit >= 0 && at >= m_nLimit) {
        m_bEof = true;
        return false;
    }
    if (m_buf.size() - m_nEnd < m_nReadSize / 2)
        m_buf.resize(m_buf.size() * 2); // an item longer than the buffer
    std::size_t want = m_buf.size() - 1 - m_nEnd;
    if (m_nLimit >= 0)
        want = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(want), m_nLimit - at));
    const ssize_t got = ReadAt(m_buf.data() + m_nEnd, want, at);
    if (got > 0) {
        m_nEnd += static_cast<std::size_t>(got);
        m_buf[m_nEnd] = '\0';
        return true;
    }
    m_bEof = true; // end of file, or a read error, which ends the input as for fgetc
    m_bEndedEarly = m_nLimit >= 0 && !m_bStopped;
    return false;
}

int CNumberReader::NextByFullRules(double* value) {
    for (;;) {
        const char* b = m_buf.data();
        while (m_nBeg < m_nEnd) {
            unsigned char c = static_cast<unsigned char>(b[m_nBeg]);
            if (!IsScanSpace(c))
                break;
            m_nNewlines += c == '\n';
            ++m_nBeg;
        }
        if (m_nBeg == m_nEnd) {
            if (!Refill())
                return -1;
            continue;
        }
        std::size_t used = 0;
        ScanResult r = ScanLfItem(b + m_nBeg, b + m_nEnd, m_bEof, value, &used);
        if (r == ScanResult::NeedMore) {
            Refill(); // at the end of the file the item is scanned again with atEof set
            continue;
        }
        if (r == ScanResult::Failure) {
            m_nFailStart = Offset();
            m_nBeg += used;
            return 0;
        }
        m_nBeg += used;
        return 1;
    }
}

std::size_t CNumberReader::ReadValues(double* out, std::size_t max, std::int64_t newlineLimit,
                                      int* status) {
    *status = 1;
    std::size_t n = 0;
    while (n < max && m_nNewlines <= newlineLimit) {
        // Common items that end well before the buffer does, without bounds checks.
        const char* q = m_buf.data() + m_nBeg;
        const std::size_t w = static_cast<std::size_t>(kPlainWindow);
        const char* last = m_buf.data() + (m_nEnd >= w ? m_nEnd - w + 1 : 0); // first too late
        std::int64_t nl = m_nNewlines;
        while (n < max && nl <= newlineLimit) {
            const char* r = q;
            for (; IsScanSpace(static_cast<unsigned char>(*r)); ++r)
                nl += *r == '\n';
            q = r;
            if (r >= last || !(r = ScanPlain(r, out + n)))
                break;
            q = r;
            ++n;
        }
        m_nBeg = static_cast<std::size_t>(q - m_buf.data());
        m_nNewlines = nl;
        if (n == max || nl > newlineLimit)
            break;
        // One item near the end of the buffer or out of the common form.
        const int r = NextByFullRules(out + n);
        if (r != 1) {
            *status = r;
            break;
        }
        ++n;
    }
    return n;
}

int CNumberReader::Next(double* value) {
    int status = 1;
    return ReadValues(value, 1, INT64_MAX, &status) == 1 ? 1 : status;
}

void CNumberReader::CountRemainingNewlines(std::int64_t limit) {
    if (m_nFailStart >= 0) // else the scan reached the end: every byte was seen
        CountNewlinesFrom(m_nFailStart, limit);
}

void CNumberReader::CountNewlinesFrom(std::int64_t off, std::int64_t limit) {
    auto count = [this](const char* q, const char* e) {
        while ((q = static_cast<const char*>(std::memchr(q, '\n', e - q))) != nullptr) {
            ++m_nNewlines;
            ++q;
        }
    };
    if (m_bSequential) {
        // A stream goes on from what the buffer holds: the bytes from off, then the rest.
        const std::int64_t from =
            std::clamp<std::int64_t>(off - m_nBufOffset, 0, static_cast<std::int64_t>(m_nEnd));
        count(m_buf.data() + from, m_buf.data() + m_nEnd);
        off = m_nBufOffset + static_cast<std::int64_t>(m_nEnd);
    }
    std::vector<char> chunk(ReadSizeFor(off, m_nLimit));
    while (m_nNewlines <= limit && !StopNow()) {
        std::size_t want = chunk.size();
        if (m_nLimit >= 0) {
            if (off >= m_nLimit)
                break;
            want = static_cast<std::size_t>(
                std::min<std::int64_t>(static_cast<std::int64_t>(want), m_nLimit - off));
        }
        const ssize_t got = ReadAt(chunk.data(), want, off);
        if (got <= 0) {
            m_bEndedEarly = m_nLimit >= 0 && !m_bStopped;
            break;
        }
        count(chunk.data(), chunk.data() + got);
        off += got;
    }
}
