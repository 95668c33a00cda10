// Window functions of spectral analysis in their periodic (DFT-even) forms, their coherent
// gain and noise bandwidth, and the gain of a window's kernel between the bins.
#pragma once

#include <string>
#include <vector>

enum class WindowKind { Rect, Hann, Hamming, Blackman, BlackmanHarris, FlatTop, Kaiser };

struct CWindowChoice {
    WindowKind kind = WindowKind::Rect;
    double beta = 0.0; // the Kaiser window's shape parameter

    bool IsRect() const { return kind == WindowKind::Rect; }
    bool operator==(const CWindowChoice&) const = default;
};

// "rect", "hann", "hamming", "blackman", "blackmanharris", "flattop" or "kaiser:BETA" (BETA a
// finite number of at least 0); false for anything else.
bool ParseWindow(const std::string& text, CWindowChoice& choice);
// The name ParseWindow reads ("kaiser:8.6" with the shortest exact form of BETA).
std::string WindowName(const CWindowChoice& choice);
// The names of the choices, in their order ("kaiser:BETA" for the Kaiser window).
std::vector<std::string> WindowChoices();

// The window's n values w(i), i = 0 ... n-1: the first n of the symmetric window of n + 1
// points, as spectral analysis uses them (scipy.signal.get_window's fftbins form).
std::vector<double> MakeWindow(const CWindowChoice& choice, int n);
// The cosine-sum coefficients a(k) of w(i) = sum (-1)^k a(k) cos(2 pi k i / n); empty for
// Kaiser.
std::vector<double> CosineCoefficients(WindowKind kind);

// Coherent gain: sum(w) / n (1 for rect; a tone of amplitude A shows A times it).
double CoherentGain(const std::vector<double>& w);
// Equivalent noise bandwidth in bins: n sum(w^2) / sum(w)^2 (1 for rect).
double NoiseBandwidth(const std::vector<double>& w);

// The fraction of a tone's amplitude that a bin x bins away from it shows, in a spectrum of
// size n taken through the window (1 at x = 0): the scalloping the peak estimate undoes.
double WindowKernelGain(const CWindowChoice& choice, double x, int n);

// The offset in bins, within [-0.5, 0.5], of a lone tone from the bin whose magnitude is
// centre, from its neighbours' magnitudes (left, right; negative for none), in a spectrum of
// size n of `samples` windowed values padded with zeros to n (samples 0 means n). It solves
// for the offset whose kernel gains give the larger neighbour's ratio to the centre.
double WindowedBinOffset(const CWindowChoice& choice, double left, double centre, double right,
                         int n, int samples = 0);
