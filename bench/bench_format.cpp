// Result-table cells: FormatCellDouble/FormatCellInt against snprintf and std::to_chars, and whole
// rows written to a FILE* with fputs of our cells against fprintf.
#include "CellFormat.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Length of the spectrum and integer sets; WriteTable also derives its row count from it, so both
// stay in step.
constexpr int kValues = 1'000'000;

// Columns of a spectrum table for 2^20 samples: frequency, real and imaginary parts, power,
// power in decibels, phase, amplitude.
const std::vector<double>& SpectrumValues() {
    // Built on the first call and kept for later ones, so every benchmark that asks gets the same
    // data; the fixed seed repeats it from run to run.
    static const std::vector<double> values = [] {
        std::vector<double> v;
        v.reserve(kValues);
        std::mt19937_64 random(1);
        std::normal_distribution<double> part(0.0, 1.0);
        // A sigma of 4 in the natural logarithm is about 1.7 decades, so the cells cover widely
        // differing exponents instead of clustering near 1.
        std::lognormal_distribution<double> magnitude(0.0, 4.0);
        std::uniform_real_distribution<double> phase(-3.141592653589793, 3.141592653589793);
        const double df = 1000.0 / 1048576.0;
        // Rows are added whole, seven values at a time: 142857 rows give 999999 values, one more
        // row gives 1000006, and the resize below trims the surplus.
        for (int i = 0; static_cast<int>(v.size()) < kValues; ++i) {
            const double amplitude = magnitude(random);
            const double re = amplitude * part(random);
            const double im = amplitude * part(random);
            const double power = re * re + im * im;
            v.push_back(i * df);
            v.push_back(re);
            v.push_back(im);
            v.push_back(power);
            v.push_back(10.0 * std::log10(power));
            v.push_back(phase(random));
            v.push_back(std::sqrt(power));
        }
        v.resize(kValues);
        return v;
    }();
    return values;
}

// Doubles made from raw 64-bit patterns: both signs, the whole exponent range, subnormals, and
// about one in 2048 an infinity or NaN. The set is a tenth the size of the others, so compare its
// times only within its own group, or use the items per second.
const std::vector<double>& RandomBitValues() {
    static const std::vector<double> values = [] {
        std::vector<double> v(100'000);
        std::mt19937_64 random(2);
        for (double& x : v)
            x = std::bit_cast<double>(random());
        return v;
    }();
    return values;
}

const std::vector<int>& IntValues() {
    static const std::vector<int> values = [] {
        std::vector<int> v(kValues);
        // Mixes signs and digit counts: 3 stays 3, 4 becomes -3988, 5 becomes 0. The largest
        // product, 999997 * 997, is below 2^31, so nothing overflows.
        for (int i = 0; i < kValues; ++i)
            v[i] = i % 3 == 0 ? i : i % 3 == 1 ? -i * 997 : i / 7;
        return v;
    }();
    return values;
}

// Builds the same layout as "%18e\t" from std::to_chars, which has no field width: 1.5 gives the
// 12 characters "1.500000e+00", so 6 spaces go in front and the tab makes 19. The returned length
// leaves out the terminating null.
int ToCharsCell(char* out, double value) {
    // Ample room: the longest finite result, such as -1.797693e+308, has 14 characters.
    char digits[32];
    const auto result =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific, 6);
    const int length = static_cast<int>(result.ptr - digits);
    const int pad = length < 18 ? 18 - length : 0;
    std::memset(out, ' ', pad);
    std::memcpy(out + pad, digits, length);
    out[pad + length] = '\t';
    out[pad + length + 1] = '\0';
    return pad + length + 1;
}

int SnprintfCell(char* out, double value) {
    return std::snprintf(out, 32, "%18e\t", value);
}

// An int has at most 11 characters with its sign, so the cell is 19 characters long for every
// value.
int SnprintfIntCell(char* out, int value) {
    return std::snprintf(out, 32, "%18d\t", value);
}

// The formatter and the data source are template arguments, so each instance calls a function
// known at compile time, not one through a run-time pointer.
template <typename T, int (*Format)(char*, T), const std::vector<T>& (*Values)()>
void BM_Cells(benchmark::State& state) {
    // Fetched before the timed loop, so that generating the data on first use is not measured.
    const std::vector<T>& values = Values();
    char out[32];
    for (auto _ : state) {
        for (T v : values) {
            Format(out, v);
            // The cell is never read, so these two keep the compiler from dropping the formatting
            // as dead work.
            benchmark::DoNotOptimize(out);
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

// A table of rows of an index and ten reals, one cell at a time, as the result tables are written.
constexpr int kRowCells = 11;

// Our cells by fputs (as a per-cell WriteString would), by fwrite of the returned length, or
// gathered into one fwrite per row; printf's cells by fprintf.
enum class Writer { OursFputs, OursFwrite, OursRowBuffer, Fprintf };

// The writer is chosen with if constexpr, so no run-time choice between writers is timed in the
// cell loop.
template <Writer kWriter> void WriteTable(benchmark::State& state) {
    const std::vector<double>& values = SpectrumValues();
    // Ten reals per row beside the index: 100000 rows use up the million values exactly, and v
    // never runs past the end.
    const int rows = kValues / (kRowCells - 1);
    // The null device takes the output, so the times show formatting and stdio work without a
    // disk's.
    std::FILE* file = std::fopen("/dev/null", "w");
    if (file == nullptr) {
        state.SkipWithError("cannot open /dev/null");
        return;
    }
    char cell[32];
    for (auto _ : state) {
        const double* v = values.data();
        for (int row = 0; row < rows; ++row) {
            if constexpr (kWriter == Writer::OursFputs) {
                FormatCellInt(cell, row);
                std::fputs(cell, file);
                for (int c = 1; c < kRowCells; ++c) {
                    FormatCellDouble(cell, *v++);
                    std::fputs(cell, file);
                }
            } else if constexpr (kWriter == Writer::OursFwrite) {
                // The cell is filled while the arguments are evaluated, before fwrite reads it.
                std::fwrite(cell, 1, FormatCellInt(cell, row), file);
                for (int c = 1; c < kRowCells; ++c)
                    std::fwrite(cell, 1, FormatCellDouble(cell, *v++), file);
            } else if constexpr (kWriter == Writer::OursRowBuffer) {
                // Eleven cells of 19 characters take 209; the last starts at 190 and has 51 left
                // of the 241.
                char line[kRowCells * 19 + 32]; // each cell needs 32 chars of room
                int length = FormatCellInt(line, row);
                // Each cell starts on the terminating null of the one before, which joins them
                // without a gap.
                for (int c = 1; c < kRowCells; ++c)
                    length += FormatCellDouble(line + length, *v++);
                // Replaces the last terminating null; fwrite goes by length and needs none.
                line[length++] = '\n';
                std::fwrite(line, 1, length, file);
                // The line already holds its newline, so the shared one below must be skipped.
                continue;
            } else {
                std::fprintf(file, "%18d\t", row);
                for (int c = 1; c < kRowCells; ++c)
                    std::fprintf(file, "%18e\t", *v++);
            }
            std::fputs("\n", file);
        }
    }
    std::fclose(file);
    // Counts cells, 1.1 million per iteration; the newlines are not counted.
    state.SetItemsProcessed(state.iterations() * rows * kRowCells);
}

} // namespace

// Names are group/writer, so a benchmark filter on the group picks out rows that format the same
// data.
BENCHMARK_TEMPLATE(BM_Cells, double, FormatCellDouble, SpectrumValues)
    ->Name("Spectrum/Ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Cells, double, SnprintfCell, SpectrumValues)
    ->Name("Spectrum/Snprintf")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Cells, double, ToCharsCell, SpectrumValues)
    ->Name("Spectrum/ToChars")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Cells, double, FormatCellDouble, RandomBitValues)
    ->Name("RandomBits/Ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Cells, double, SnprintfCell, RandomBitValues)
    ->Name("RandomBits/Snprintf")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Cells, double, ToCharsCell, RandomBitValues)
    ->Name("RandomBits/ToChars")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Cells, int, FormatCellInt, IntValues)
    ->Name("Int/Ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Cells, int, SnprintfIntCell, IntValues)
    ->Name("Int/Snprintf")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(WriteTable, Writer::OursFputs)
    ->Name("Table/OursFputs")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(WriteTable, Writer::OursFwrite)
    ->Name("Table/OursFwrite")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(WriteTable, Writer::OursRowBuffer)
    ->Name("Table/OursRowBuffer")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(WriteTable, Writer::Fprintf)
    ->Name("Table/Fprintf")
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
