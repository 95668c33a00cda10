// The pieces of a batch run's one-thread limit that bench.py cannot time from outside: reading
// column 2 of the run's own input on one thread (the file named by QUAVIO_BENCH_INPUT), and the
// first touch of a complex series of the input's length (16 bytes a sample, mapped, written
// once and given back).
#include "TextReadDblData.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <sys/mman.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* Input() {
    const char* path = std::getenv("QUAVIO_BENCH_INPUT");
    return path && *path ? path : nullptr;
}

// The input's line count; 0, with the benchmark skipped, when there is no readable input.
int InputLines(benchmark::State& state) {
    const char* path = Input();
    CTextReadDblData r;
    int lines = 0;
    if (!path || !r.OpenRead(path) || !r.CountLines(&lines) || lines <= 0) {
        state.SkipWithError("QUAVIO_BENCH_INPUT names no readable data file");
        return 0;
    }
    return lines;
}

void BM_ReadColumnOneThread(benchmark::State& state) {
    const char* path = Input();
    const int lines = InputLines(state);
    if (lines <= 0)
        return;
    std::vector<double> out(static_cast<std::size_t>(lines));
    for (auto _ : state) {
        CTextReadDblData r;
        int n = 0, columns = 0;
        if (!r.OpenRead(path) || !r.CountLines(&n) || !r.CountColumns(&columns) ||
            !r.ReadColumn(out.data(), 2, n)) {
            state.SkipWithError("the input could not be read");
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["lines"] = lines;
}

void BM_FirstTouch(benchmark::State& state) {
    const int lines = InputLines(state);
    if (lines <= 0)
        return;
    // Mapped and unmapped here, as a large allocation is: the allocator would otherwise keep
    // the pages of the iteration before.
    const std::size_t bytes = 16 * static_cast<std::size_t>(lines);
    for (auto _ : state) {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) {
            state.SkipWithError("out of memory");
            return;
        }
        std::memset(p, 0, bytes);
        benchmark::DoNotOptimize(p);
        munmap(p, bytes);
    }
}

} // namespace

BENCHMARK(BM_ReadColumnOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstTouch)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
