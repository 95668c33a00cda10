// What a run hands to the result view: a copy of its numbers, made as the stages run.
#pragma once

#include <string>
#include <vector>

#include "ComplexNum.h"
#include "WindowFunction.h"

// Filled by the run, then shared read-only (std::shared_ptr<const CViewData>) by every
// window opened on it. Extra memory: spectrum 8 B, series 8 B, reconstructed 8 B and
// autocorrelation 4 B per sample of N, at most 28 B per sample.
struct CViewData {
    std::string strInput; // input file path (UTF-8)
    int nColumn = 0;      // 1-based column of the input file that was read
    double dHz = 0.0;     // sampling frequency in Hz; 0 means none (axes in bins and samples)
    int nN = 0;           // transform size N
    int nSamples = 0;     // the samples read, below N when padded with zeros; 0 means N
    CWindowChoice window; // the window the spectrum was taken through (rect: none)
    // What the amplitude divides |X(k)| by, 2 |X(k)| / divisor: N, or with a window or zero
    // padding the window's sum over the samples; 0 means N.
    double dAmplitudeDivisor = 0.0;
    double AmplitudeDivisor() const { return dAmplitudeDivisor > 0.0 ? dAmplitudeDivisor : nN; }
    int Samples() const { return nSamples > 0 && nSamples < nN ? nSamples : nN; }

    // X(k) for k = 0 ... N/2 (N/2 + 1 bins; the rest mirrors them), the unnormalised forward
    // transform of the mean-free series. Empty when the spectrum was not computed.
    std::vector<CComplexNum> spectrum;
    // The N samples as read from the file (mean not removed; zeros after nSamples).
    std::vector<double> series;
    // x'(i).re + mean, i = 0 ... N-1, when the inverse stage ran; empty otherwise.
    std::vector<double> reconstructed;
    // r(j), j = 0 ... N/2, when the autocorrelation stage ran; empty otherwise.
    std::vector<double> autocorr;

    // The band-cut limits in Hz, valid when bBandCut is true (the inverse stage ran with a
    // sampling frequency, so the cut was applied).
    bool bBandCut = false;
    double dCutLow = 0.0;
    double dCutHigh = 0.0;
};
