// The data reader against the same reading done with the C library: line count, column count
// and column values, as counting every character and repeated fscanf("%lf") calls give them;
// and the reader in pieces on threads against both.
#include "FuzzSupport.h"
#include "TextReadDblData.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Reference {
    const std::uint8_t* data;
    std::size_t size;
    FILE* f;
    int lines = 0;
    int columns = 0;

    Reference(const std::uint8_t* d, std::size_t n)
        : data(d), size(n), f(n ? fmemopen(const_cast<std::uint8_t*>(d), n, "r") : std::tmpfile()) {
        FUZZ_CHECK(f);
    }
    ~Reference() { std::fclose(f); }

    int CountLines() {
        long n = 0;
        for (std::size_t i = 0; i < size; ++i)
            n += data[i] == '\n';
        lines = static_cast<int>(n);
        return n >= 1;
    }
    int CountColumns() {
        std::rewind(f);
        long total = 0;
        double v;
        int rc;
        while ((rc = std::fscanf(f, "%lf", &v)) == 1)
            ++total;
        if (lines < 1)
            return 0;
        columns = static_cast<int>(total / lines);
        return rc == EOF;
    }
    int ReadColumn(double* out, int column, int count) {
        std::rewind(f);
        if (count < 1 || columns < 1)
            return 1;
        int stored = 0;
        double v;
        for (long n = 0; stored < count && std::fscanf(f, "%lf", &v) == 1; ++n)
            if (n % columns == column - 1)
                out[stored++] = v;
        return 1;
    }
};

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static quavio::fuzz::MemFile file;
    FuzzedDataProvider in(data, size);
    const int column1 = in.ConsumeIntegralInRange(-1, 6);
    const int count1 = in.ConsumeIntegralInRange(0, 5000);
    const int column2 = in.ConsumeIntegralInRange(-1, 6);
    const int count2 = in.ConsumeIntegralInRange(0, 5000);
    // The same calls with the file cut into about this many pieces on a few threads, against
    // the single pass.
    const int threads = in.ConsumeIntegralInRange(2, 4);
    const int cuts = in.ConsumeIntegralInRange(1, 64);
    const std::vector<std::uint8_t> text = in.ConsumeRemainingBytes<std::uint8_t>();

    CWorkerPool pool(threads);
    CTextReadDblData reader, pieces;
    pieces.SetPool(pool);
    pieces.SetPieceBytes(static_cast<std::int64_t>(text.size()) / cuts + 1);
    const char* path = file.Set(text.data(), text.size());
    FUZZ_CHECK(reader.OpenRead(path));
    FUZZ_CHECK(pieces.OpenRead(path));
    Reference ref(text.data(), text.size());

    int lines = -1, lines2 = -2;
    FUZZ_CHECK(reader.CountLines(&lines) == ref.CountLines());
    FUZZ_CHECK(pieces.CountLines(&lines2) == ref.CountLines());
    FUZZ_CHECK(lines == ref.lines && lines2 == lines);

    int columns = -1, columns2 = -2;
    const int rc = reader.CountColumns(&columns);
    FUZZ_CHECK(pieces.CountColumns(&columns2) == rc);
    FUZZ_CHECK(rc == ref.CountColumns());
    if (lines >= 1)
        FUZZ_CHECK(columns == ref.columns && columns2 == columns);

    // Twice: the first read may use what counting kept, the second reads the file again.
    for (const auto& [column, count] : {std::pair{column1, count1}, std::pair{column2, count2}}) {
        // Slots that are not filled must stay as they were.
        std::vector<double> got(static_cast<std::size_t>(count) + 1, -7.25);
        std::vector<double> got2 = got, expected = got;
        FUZZ_CHECK(reader.ReadColumn(got.data(), column, count) ==
                   ref.ReadColumn(expected.data(), column, count));
        FUZZ_CHECK(pieces.ReadColumn(got2.data(), column, count) == 1);
        FUZZ_CHECK(SameBits(got, expected) && SameBits(got2, expected));
    }
    reader.Close();
    pieces.Close();
    return 0;
}
