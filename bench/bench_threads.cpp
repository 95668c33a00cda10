// The parts of a small run on 1, 2, 4 and 8 threads, paid for as a run pays for them: a fresh
// reader and a fresh engine each time, lent the run's pool (made once). The sizes at
// which more threads stop costing time set where each part begins to spread its work
// (kPiecesFrom in the reader, kSpreadMin in the engine).
#include "FourierFFT.h"
#include "TextReadDblData.h"
#include "WorkerPool.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// A 3-column file of `lines` lines, written once a size, as the benchmark's input generator does.
const std::string& Input(int lines) {
    static std::map<int, std::string> paths;
    auto it = paths.find(lines);
    if (it != paths.end())
        return it->second;
    std::string path = (std::filesystem::temp_directory_path() /
                        ("quavio_bench_threads_" + std::to_string(lines) + ".txt"))
                           .string();
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        std::abort();
    std::mt19937_64 rng(20261220);
    std::normal_distribution<double> noise(0.0, 0.1);
    for (int i = 0; i < lines; ++i) {
        const double t = i / 1000.0;
        std::fprintf(f, "%.6f %.9g %.9g\n", t, std::sin(2 * M_PI * 50 * t) + noise(rng),
                     2 + 0.8 * std::sin(2 * M_PI * 10 * t) + noise(rng));
    }
    std::fclose(f);
    return paths.emplace(lines, path).first->second;
}

// Counting the lines and columns and reading column 2, as a run's read steps do.
void BM_Read(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const std::string& path = Input(lines);
    std::vector<double> out(static_cast<std::size_t>(lines));
    CWorkerPool pool(static_cast<int>(state.range(1)));
    for (auto _ : state) {
        CTextReadDblData r;
        r.SetPool(pool);
        int n = 0, columns = 0;
        if (!r.OpenRead(path.c_str()) || !r.CountLines(&n) || !r.CountColumns(&columns))
            std::abort();
        r.ReadColumn(out.data(), 2, n);
        r.Close();
        benchmark::DoNotOptimize(out.data());
    }
}

// The engine's share of a run with both optional stages: sized, one forward transform, two
// inverse ones.
void BM_Engine(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::mt19937_64 rng(42);
    std::normal_distribution<double> dist;
    std::vector<CComplexNum> x(static_cast<std::size_t>(n));
    for (auto& v : x)
        v = CComplexNum(dist(rng), 0);
    CWorkerPool pool(static_cast<int>(state.range(1)));
    for (auto _ : state) {
        CFourierFFT fft;
        fft.SetPool(pool);
        if (!fft.Create(n))
            std::abort();
        std::copy(x.begin(), x.end(), fft.m_bufIn.m_pBuff);
        fft.Forward();
        fft.Inverse();
        fft.Inverse();
        benchmark::DoNotOptimize(fft.m_bufOut.m_pBuff);
    }
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int e = 14; e <= 20; e += 1)
        for (int t : {1, 2, 4, 8})
            b->Args({1 << e, t});
}

} // namespace

BENCHMARK(BM_Read)->Apply(Sizes)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Engine)->Apply(Sizes)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
