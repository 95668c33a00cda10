// The "%lf" scanner against glibc's fscanf on the same bytes: for every item the return code,
// the value's bits and the stream position must agree, through the item scanner, through the
// item scanner fed in pieces, and through the file reader.
#include "FuzzSupport.h"
#include "NumScan.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Outcome {
    int rc; // 1 value, 0 matching failure, -1 end of input
    std::uint64_t bits;
    long pos;
    bool operator==(const Outcome&) const = default;
};

std::uint64_t Bits(double d) {
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

std::vector<Outcome> ByLibc(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return {{-1, 0, 0}};
    std::vector<Outcome> out;
    FILE* f = fmemopen(const_cast<std::uint8_t*>(data), size, "r");
    FUZZ_CHECK(f);
    for (;;) {
        double d = 0.0;
        const int rc = std::fscanf(f, "%lf", &d);
        out.push_back({rc == 1 ? 1 : (rc == 0 ? 0 : -1), rc == 1 ? Bits(d) : 0, std::ftell(f)});
        if (rc != 1)
            break;
    }
    std::fclose(f);
    return out;
}

// The item scanner over the whole text; with step > 0 it first sees only step bytes more than
// the item's start each time and must ask for more until it has enough.
std::vector<Outcome> ByScanner(const std::uint8_t* data, std::size_t size, std::size_t step) {
    // A heap copy of exactly the input, so that a look past its end is a fault.
    std::vector<char> copy(data, data + size);
    const char* b = copy.data();
    const char* e = b + size;
    const char* p = b;
    std::vector<Outcome> out;
    for (;;) {
        while (p < e && IsScanSpace(static_cast<unsigned char>(*p)))
            ++p;
        if (p == e) {
            out.push_back({-1, 0, static_cast<long>(p - b)});
            return out;
        }
        double d = 0.0;
        std::size_t used = 0;
        ScanResult r = ScanResult::NeedMore;
        for (std::size_t seen = step; step > 0 && seen < static_cast<std::size_t>(e - p);
             seen += step) {
            r = ScanLfItem(p, p + seen, false, &d, &used);
            if (r != ScanResult::NeedMore)
                break;
        }
        if (r == ScanResult::NeedMore)
            r = ScanLfItem(p, e, true, &d, &used);
        FUZZ_CHECK(r != ScanResult::NeedMore);
        FUZZ_CHECK(used <= static_cast<std::size_t>(e - p));
        p += used;
        if (r == ScanResult::Failure) {
            out.push_back({0, 0, static_cast<long>(p - b)});
            return out;
        }
        out.push_back({1, Bits(d), static_cast<long>(p - b)});
    }
}

std::vector<Outcome> ByReader(quavio::fuzz::MemFile& file, const std::uint8_t* data,
                              std::size_t size, std::int64_t* newlines) {
    file.Set(data, size);
    FILE* f = std::fopen(file.Path(), "r");
    FUZZ_CHECK(f);
    CNumberReader rd(fileno(f), 0);
    std::vector<Outcome> out;
    for (;;) {
        double d = 0.0;
        const int rc = rd.Next(&d);
        out.push_back({rc, rc == 1 ? Bits(d) : 0, static_cast<long>(rd.Offset())});
        if (rc != 1)
            break;
    }
    *newlines = rd.Newlines();
    std::fclose(f);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static quavio::fuzz::MemFile file;
    const std::vector<Outcome> libc = ByLibc(data, size);
    FUZZ_CHECK(ByScanner(data, size, 0) == libc);
    // Pieces of a size taken from the input, so that every cut of an item gets tried.
    const std::size_t step = size ? 1 + data[size - 1] % 7 : 1;
    FUZZ_CHECK(ByScanner(data, size, step) == libc);
    std::int64_t newlines = 0;
    FUZZ_CHECK(ByReader(file, data, size, &newlines) == libc);
    // The reader counts the '\n' bytes of the white space it passed: at the end of the input
    // all of them (a failed item may take one that is not counted).
    std::int64_t expected = 0;
    for (long i = 0; i < libc.back().pos; ++i)
        expected += data[i] == '\n';
    FUZZ_CHECK(libc.back().rc == -1 ? newlines == expected : newlines <= expected);
    return 0;
}
