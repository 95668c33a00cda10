// Shared by the result view's tests: a run's data made as the run makes it.
#pragma once

#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "FourierFFTPlusHz.h"
#include "ViewData.h"

namespace quavio::test {

// The spectrum of samples as the run computes it: mean removed, forward transform at fs;
// bins 0 ... N/2 kept.
inline std::shared_ptr<CViewData> MakeRunData(const std::vector<double>& samples, double fs,
                                              const std::string& input = "/data/run.txt",
                                              int column = 2) {
    auto d = std::make_shared<CViewData>();
    d->strInput = input;
    d->nColumn = column;
    d->dHz = fs;
    d->nN = static_cast<int>(samples.size());
    d->series = samples;
    CFourierFFTPlusHz fft;
    fft.Create(d->nN);
    for (int i = 0; i < d->nN; ++i)
        fft.m_bufIn.m_pBuff[i] = CComplexNum(samples[i], 0.0);
    fft.RemoveMean();
    fft.ForwardHz(fs);
    d->spectrum.assign(fft.m_bufOut.m_pBuff, fft.m_bufOut.m_pBuff + d->nN / 2 + 1);
    return d;
}

// Column col (1-based) of a whitespace-separated text file.
inline std::vector<double> ReadColumn(const std::string& path, int col) {
    std::ifstream in(path);
    std::vector<double> out;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        double v = 0.0;
        for (int c = 0; c < col && s >> v; ++c) {
        }
        out.push_back(v);
    }
    return out;
}

// a sin(2 pi f t) sampled n times at fs.
inline std::vector<double> Tone(int n, double fs, double f, double a) {
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = a * std::sin(2.0 * std::numbers::pi * f * i / fs);
    return x;
}

// The sample-wise sum of two series of one length.
inline std::vector<double> Sum(std::vector<double> a, const std::vector<double>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        a[i] += b[i];
    return a;
}

} // namespace quavio::test
