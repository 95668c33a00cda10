// The averaged spectrum (Welch's method) and the short-time spectra of a spectrogram: windowed
// segments of a series, each with its own mean removed, as one-sided power spectral densities.
#pragma once

#include <cstddef>
#include <vector>

#include "WindowFunction.h"

// How a series is cut into segments and windowed.
struct CSegmentRule {
    int nSegment = 1024;     // samples a segment: a power of two of at least 2
    double dOverlap = 50.0;  // percent of a segment shared with the next, 0 to below 100
    CWindowChoice window{WindowKind::Hann, 0.0};
    // The samples the next segment starts after: segment - floor(segment * overlap / 100),
    // at least 1.
    int Step() const;
    // The segments that fit in count samples (0 when count is below one segment).
    std::size_t Segments(std::size_t count) const;
};

// The averaged spectrum, rows k = 0 ... segment/2.
struct CWelchSpectrum {
    int nSegment = 0;
    std::size_t nSegments = 0; // the segments averaged
    double dHz = 1.0;          // the sampling frequency the density is per (1 when none given)
    std::vector<double> freq;      // k * fs / segment (in bins of the segment when fs is 0)
    std::vector<double> density;   // units^2/Hz, one-sided: scipy.signal.welch's 'density'
    std::vector<double> amplitude; // of the average, so that a tone of amplitude A reads A
};

// Welch's averaged spectrum of x[0 ... count-1] at fs Hz (0: none, densities per cycle of a
// sample); false when the rule is invalid or count is below one segment.
bool WelchSpectrum(const double* x, std::size_t count, double fs, const CSegmentRule& rule,
                   CWelchSpectrum& out);

// The short-time spectra: a segment's one-sided densities per row, as float.
struct CSpectrogram {
    int nSegment = 0;
    int nBins = 0;               // segment/2 + 1
    std::size_t nSegments = 0;   // the rows
    int nStep = 0;               // samples from one segment's start to the next
    double dHz = 0.0;            // as given (0: times in samples, frequencies in bins)
    std::vector<float> density;  // row-major: density[s * nBins + k]
    // The time of segment s (its centre) and the frequency of bin k, in s and Hz (samples and
    // cycles a segment when fs is 0).
    double Time(std::size_t s) const;
    double Freq(int k) const;
    float At(std::size_t s, int k) const { return density[s * static_cast<std::size_t>(nBins) + static_cast<std::size_t>(k)]; }
};

// The spectrogram of x[0 ... count-1] by the rule; false when the rule is invalid or count is
// below one segment (or no memory for it).
bool ComputeSpectrogram(const double* x, std::size_t count, double fs, const CSegmentRule& rule,
                        CSpectrogram& out);

// The default segment of a spectrogram of n samples: 1024, or n/8 when that is smaller (at
// least 2).
int DefaultSpectrogramSegment(std::size_t n);
