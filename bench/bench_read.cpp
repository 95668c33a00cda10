// Reading a 2^20-line, 3-column data file: the reader's three calls against the same three
// passes written with fgetc and fscanf("%lf"), and on every core against one thread. Prints
// the time ratios at the end.
#include "TextReadDblData.h"
#include "WorkerPool.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Both the number of lines written to the file and the length of the vectors the two readers fill,
// so the two must stay equal.
constexpr int kLines = 1 << 20;
std::string g_path;

// Sets g_path, so it has to run before either reader. The fixed seed gives the same noise on each
// run of a given build, and the 50 Hz sine lands in column 2, the one read back.
void MakeInput() {
    g_path = (std::filesystem::temp_directory_path() / "quavio_bench_read.txt").string();
    FILE* f = std::fopen(g_path.c_str(), "w");
    std::mt19937_64 rng(20261220);
    std::normal_distribution<double> noise(0.0, 0.3);
    for (int i = 0; i < kLines; ++i) {
        double t = i / 1000.0;
        std::fprintf(f, "%.6f\t%.9g\t%.9g\n", t, std::sin(2 * M_PI * 50 * t) + noise(rng),
                     0.5 * std::cos(2 * M_PI * 120 * t) + noise(rng));
    }
    std::fclose(f);
}

// The pool is made inside the call, so its set-up and end count in the measured time. It is
// declared before the reader and therefore outlives it.
std::vector<double> ReadQuavio(int threads = 1) {
    CWorkerPool pool(threads);
    CTextReadDblData r;
    r.SetPool(pool);
    std::vector<double> out(kLines);
    int lines = 0, columns = 0;
    if (!r.OpenRead(g_path.c_str()) || !r.CountLines(&lines) || !r.CountColumns(&columns))
        std::abort();
    r.ReadColumn(out.data(), 2, lines);
    r.Close();
    return out;
}

std::vector<double> ReadFscanf() {
    FILE* fp = std::fopen(g_path.c_str(), "r");
    std::vector<double> out(kLines);
    int lines = 0, c;
    while ((c = std::fgetc(fp)) != EOF)
        lines += c == '\n';
    // Rewinding also clears the end-of-file state left by the fgetc pass; otherwise the next
    // fscanf would fail at once.
    std::fseek(fp, 0, SEEK_SET);
    int total = 0;
    double d;
    while (std::fscanf(fp, "%lf", &d) == 1)
        ++total;
    // With 3145728 numbers on 1048576 lines this gives 3.
    const int columns = total / lines;
    std::fseek(fp, 0, SEEK_SET);
    int n = 0, stored = 0;
    while (stored < lines && std::fscanf(fp, "%lf", &d) == 1) {
        // n counts numbers from 0, so with 3 columns the matches are n = 1, 4, 7 and so on: the
        // second number of each line.
        if (n % columns == 1)
            out[stored++] = d;
        ++n;
    }
    std::fclose(fp);
    return out;
}

void BM_ReadColumn_Quavio(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadQuavio());
}
// The argument is the thread count, the run's default.
void BM_ReadColumn_QuavioThreads(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadQuavio(static_cast<int>(state.range(0))));
}
void BM_ReadColumn_Fscanf(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadFscanf());
}
BENCHMARK(BM_ReadColumn_Quavio)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(BM_ReadColumn_QuavioThreads)
    ->Arg(CWorkerPool::DefaultThreads())
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(BM_ReadColumn_Fscanf)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

class CRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // Keyed by the bare function name, without the thread-count argument, so Finalize can look
        // up the threaded benchmark by a fixed string.
        for (const Run& r : runs)
            if (r.aggregate_name == "median")
                m_times[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto q = m_times.find("BM_ReadColumn_Quavio");
        auto f = m_times.find("BM_ReadColumn_Fscanf");
        auto t = m_times.find("BM_ReadColumn_QuavioThreads");
        // A command-line filter can leave a benchmark out, so a ratio is printed only when both
        // medians exist. All three report in milliseconds, so 600 over 100 prints 6.0x.
        if (q != m_times.end() && f != m_times.end())
            std::printf(
                "median fscanf/fgetc time / median Quavio time: %.1fx (2^20 lines, 3 columns)\n",
                f->second / q->second);
        if (q != m_times.end() && t != m_times.end())
            std::printf("median one-thread time / median %d-thread time: %.1fx\n",
                        CWorkerPool::DefaultThreads(), q->second / t->second);
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv) {
    MakeInput();
    std::vector<double> a = ReadQuavio(), b = ReadFscanf();
    std::vector<double> c = ReadQuavio(CWorkerPool::DefaultThreads());
    // Compares bytes, not values within a tolerance: a last-bit difference in one double stops the
    // program before anything is timed.
    if (std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) != 0 ||
        std::memcmp(a.data(), c.data(), a.size() * sizeof(double)) != 0) {
        std::fprintf(stderr, "values differ from fscanf\n");
        return 1;
    }
    std::printf("values identical to fscanf (%d)\n", kLines);
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Each iteration opens the file again, so it can go only after the benchmarks have run.
    std::remove(g_path.c_str());
    return 0;
}
