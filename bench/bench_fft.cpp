// Forward transform of the engine against FFTW's measured and estimated plans, same data,
// out of place: one thread, and the threaded rows (the engine's pool against FFTW's threaded
// measured plan with the same thread count). Ratios: divide the engine's time by FFTW's at the
// same size and thread count.
#include "FourierFFT.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <thread>

namespace {

void FillRandom(CComplexNum* x, int n) {
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    for (int i = 0; i < n; ++i)
        x[i] = CComplexNum(dist(rng), dist(rng));
}

// Thread counts of the threaded rows: 2, 4, 8 and the machine's cores, as far as it has them.
void ThreadedArgs(benchmark::internal::Benchmark* b) {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    std::set<int> counts{cores};
    for (int t : {2, 4, 8})
        counts.insert(std::min(t, cores));
    for (int n : {1 << 20, 1 << 22})
        for (int t : counts)
            if (t > 1)
                b->Args({n, t});
}

void BM_Quavio(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    CWorkerPool pool(static_cast<int>(state.range(1)));
    CFourierFFT fft;
    fft.SetPool(pool);
    if (!fft.Create(n)) {
        state.SkipWithError("Create failed");
        return;
    }
    FillRandom(fft.m_bufIn.m_pBuff, n);
    for (auto _ : state) {
        benchmark::DoNotOptimize(fft.Forward());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void RunFftw(benchmark::State& state, unsigned flags) {
    const int n = static_cast<int>(state.range(0));
    auto* in = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * n));
    auto* out = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * n));
    fftw_plan_with_nthreads(static_cast<int>(state.range(1)));
    fftw_plan plan = fftw_plan_dft_1d(n, in, out, FFTW_FORWARD, flags); // planning may clobber
    FillRandom(reinterpret_cast<CComplexNum*>(in), n);
    for (auto _ : state) {
        fftw_execute(plan);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
}

void BM_FftwMeasure(benchmark::State& state) {
    RunFftw(state, FFTW_MEASURE);
}
void BM_FftwEstimate(benchmark::State& state) {
    RunFftw(state, FFTW_ESTIMATE);
}

} // namespace

// Arguments: size, threads.
BENCHMARK(BM_Quavio)
    ->ArgsProduct({{1 << 16, 1 << 20, 1 << 22}, {1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FftwMeasure)
    ->ArgsProduct({{1 << 16, 1 << 20, 1 << 22}, {1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FftwEstimate)
    ->ArgsProduct({{1 << 16, 1 << 20, 1 << 22}, {1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Quavio)->Apply(ThreadedArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FftwMeasure)->Apply(ThreadedArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    fftw_init_threads();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fftw_cleanup_threads();
    return 0;
}
