// Writes a test signal: N lines of three whitespace-separated columns (time, two noisy
// multi-tone signals) with a fixed seed, so every run of the benchmarks sees the same bytes.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LINES OUTPUT\n", argv[0]);
        return 2;
    }
    const long lines = std::strtol(argv[1], nullptr, 10);
    FILE* out = std::fopen(argv[2], "w");
    if (lines <= 0 || !out) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    const double fs = 1000.0; // Hz
    const double pi = 3.14159265358979323846;
    std::mt19937_64 rng(20261220);
    std::normal_distribution<double> noise(0.0, 0.1);
    for (long n = 0; n < lines; ++n) {
        const double t = n / fs;
        const double a = 1.0 * std::sin(2 * pi * 50.0 * t) + 0.5 * std::sin(2 * pi * 120.0 * t) +
                         0.25 * std::cos(2 * pi * 300.0 * t) + noise(rng);
        const double b = 2.0 + 0.8 * std::sin(2 * pi * 10.0 * t) + noise(rng);
        std::fprintf(out, "%.6f %.9g %.9g\n", t, a, b);
    }
    if (std::fclose(out) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
