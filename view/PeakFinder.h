// The largest peaks of a spectrum, each with its frequency refined between the bins.
#pragma once

#include <string>
#include <vector>

#include "ComplexNum.h"

struct CPeak {
    int nBin;          // the bin of the local maximum
    double dBin;       // the refined position in bins (nBin plus the offset, within +-0.5)
    double dFreq;      // dBin * fs / N in Hz, or dBin when fs is 0
    double dAmplitude; // the amplitude (2|X|/N scale) at the refined frequency
};

// The offset in bins, within [-0.5, 0.5], of a lone tone from bin k of an unwindowed spectrum
// of size n, from X(k) and its larger neighbour. It inverts the rectangular window's
// kernel, exact for one complex exponential; a real tone's mirror adds a small error.
double RefineBinOffset(const std::vector<CComplexNum>& spectrum, int k, int n);
// |sin(pi d)| / (n |sin(pi d / n)|): the fraction of a tone's amplitude that the bin
// d bins away from it shows (1 at d = 0).
double RectangularWindowGain(double d, int n);

// The count largest local maxima of |X(k)| over k = 1 ... N/2 (bins 0 ... N/2 in
// spectrum, N = n), largest first; fs 0 gives frequencies in bins.
std::vector<CPeak> FindPeaks(const std::vector<CComplexNum>& spectrum, int n, double fs,
                             int count = 10);

// A header line "frequency\tamplitude\tbin", then one line per peak, tab-separated.
std::string FormatPeaks(const std::vector<CPeak>& peaks);
