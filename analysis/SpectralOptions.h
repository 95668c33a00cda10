// The analyses beside the specified spectrum: a window on it, zero padding, the averaged
// spectrum (Welch) and the spectrogram's table; all off unless asked for.
#pragma once

#include <string>

#include "WindowFunction.h"

struct CSpectralOptions {
    CWindowChoice window;      // of the spectrum table; rect is the specified spectrum
    bool bWindowGiven = false; // a window was asked for (the averaged spectra then use it too)
    bool bZeroPad = false;     // pad the series with zeros to the next power of two
    int nSegment = 0;          // of the averaged spectrum and spectrogram; 0: the default
    double dOverlap = 50.0;    // percent
    std::string strPsd;         // the averaged spectrum table; empty for none
    std::string strSpectrogram; // the spectrogram table (time, frequency, density); empty: none

    // The window of the averaged spectrum and spectrogram: the one asked for, else Hann.
    CWindowChoice AveragingWindow() const {
        return bWindowGiven ? window : CWindowChoice{WindowKind::Hann, 0.0};
    }
    // Whether the run writes a table of the averaged spectra.
    bool Averages() const { return !strPsd.empty() || !strSpectrogram.empty(); }
};
