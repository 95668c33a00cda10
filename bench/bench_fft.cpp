// Forward transform of the engine against FFTW's measured and estimated plans, same data,
// out of place, one thread. Ratios: divide the engine's time by FFTW's at the same size.
#include "FourierFFT.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

void FillRandom(CComplexNum* x, int n) {
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    for (int i = 0; i < n; ++i)
        x[i] = CComplexNum(dist(rng), dist(rng));
}

void BM_Quavio(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    CFourierFFT fft;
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

BENCHMARK(BM_Quavio)->Arg(1 << 16)->Arg(1 << 20)->Arg(1 << 22)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FftwMeasure)->Arg(1 << 16)->Arg(1 << 20)->Arg(1 << 22)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FftwEstimate)->Arg(1 << 16)->Arg(1 << 20)->Arg(1 << 22)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
