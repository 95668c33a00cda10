// The peaks of a spectrum that stand out of their surroundings, each with its frequency and
// amplitude refined between the bins.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ComplexNum.h"
#include "ViewData.h"
#include "WindowFunction.h"

struct CViewData;

struct CPeak {
    int nBin;          // the bin of the local maximum
    double dBin;       // the refined position in bins (nBin plus the offset, within +-0.5)
    double dFreq;      // dBin * fs / N in Hz, or dBin when fs is 0
    double dAmplitude; // the amplitude (2|X|/N scale) at the refined frequency
    double dBinValue;  // the bin's own amplitude, 2|X(k)|/N, as the spectrum table has it
};

// Which local maxima count as peaks.
struct CPeakRule {
    int nCount = 10;             // at most this many, largest first
    double dProminenceDb = 20.0; // over the median of the surrounding bins (about 80)
    // Above the round-off of the largest value: this far below it (dB) or less.
    double dRoundOffDb = 180.0;
    // The spectrum's window and the samples of its series (0: N, none padded): rect over N
    // samples takes the rectangular inversion, anything else the window's kernel.
    CWindowChoice window;
    int nSamples = 0;
};

// The rule of count peaks for the spectrum of data (its window and samples).
CPeakRule PeakRuleOf(const CViewData& data, int count);
// FindPeaks of data's spectrum by the rule.
std::vector<CPeak> FindPeaks(const CViewData& data, const CPeakRule& rule);

// The offset in bins, within [-0.5, 0.5], of a lone tone from bin k of an unwindowed spectrum
// of size n, from X(k) and its larger neighbour. It inverts the rectangular window's
// kernel, exact for one complex exponential; a real tone's mirror adds a small error.
double RefineBinOffset(const std::vector<CComplexNum>& spectrum, int k, int n);
// |sin(pi d)| / (n |sin(pi d / n)|): the fraction of a tone's amplitude that the bin
// d bins away from it shows (1 at d = 0).
double RectangularWindowGain(double d, int n);

// The local maxima of power[0 ... count-1] (|X|^2 or any magnitude squared) that stand out:
// rising strictly into them (a plateau counts once), prominenceDb over the median of the
// surrounding bins and within roundOffDb of the largest value. In the order of the bins.
std::vector<int> ProminentMaxima(const double* power, size_t count, double prominenceDb,
                                 double roundOffDb);

// The peaks of |X(k)| over k = 1 ... N/2 (bins 0 ... N/2 in spectrum, N = n) by the rule,
// ranked by the refined amplitude, largest first; fs 0 gives frequencies in bins.
std::vector<CPeak> FindPeaks(const std::vector<CComplexNum>& spectrum, int n, double fs,
                             const CPeakRule& rule);
std::vector<CPeak> FindPeaks(const std::vector<CComplexNum>& spectrum, int n, double fs,
                             int count = 10);

// A header line "frequency\tamplitude\tbin\tvalue", then one line per peak, tab-separated
// (the refined frequency and amplitude, the bin and the bin's own amplitude).
std::string FormatPeaks(const std::vector<CPeak>& peaks);

// The count largest peaks of the run's spectrum that stand out (FindPeaks), as FormatPeaks
// writes them: frequency and amplitude interpolated, in Hz or in bins when the sampling
// frequency is 0; amplitude on the 2|X|/N scale; bin; the bin's own amplitude, the amplitudes
// never increasing. The batch program's --peaks list and the result view's text.
std::string SpectrumPeaksText(const CViewData& data, int count);
