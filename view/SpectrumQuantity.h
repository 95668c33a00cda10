// The y quantities of the spectrum page, each as the spectrum table defines it.
#pragma once

#include <string>
#include <vector>

#include "ComplexNum.h"

enum class ESpectrumY {
    Norm,      // |X(k)|^2
    Sqrt,      // |X(k)|^2 raised to the power 0.5
    Power,     // |X(k)|^2 / N
    Amplitude, // 2 (|X(k)|^2)^0.5 / N
    Phase,     // principal arctangent im/re, pi/2 when re is 0
};

// The value of one bin; n is N, the transform size.
double SpectrumValue(ESpectrumY y, const CComplexNum& x, int n);
// The quantity for every bin of spectrum.
std::vector<double> SpectrumValues(ESpectrumY y, const std::vector<CComplexNum>& spectrum, int n);
// The same for drawing, with sqrt for the power 0.5 (within a unit in the last place of
// SpectrumValues, and seven times faster): pixels cannot tell them apart.
std::vector<double> SpectrumDrawValues(ESpectrumY y, const std::vector<CComplexNum>& spectrum,
                                       int n);
// The quantity's label in English ("Amplitude"); the Qt side shows it translated, in the
// context "SpectrumQuantity" (Japanese: the spectrum table's column text without its number).
const char* SpectrumYLabel(ESpectrumY y);
// The batch program's names: norm, sqrt, power, amplitude, phase. Parse returns 0 on an
// unknown name, 1 otherwise.
const char* SpectrumYName(ESpectrumY y);
int ParseSpectrumY(const std::string& name, ESpectrumY& y);
// Whether the quantity is a magnitude (log and dB apply); dB factor 10 for the squared
// ones, 20 for the others.
bool SpectrumYIsMagnitude(ESpectrumY y);
double SpectrumYDbFactor(ESpectrumY y);
