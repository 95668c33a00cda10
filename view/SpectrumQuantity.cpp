// The spectrum's y quantities as the spectrum table defines them, and their names.
#include "SpectrumQuantity.h"

#include <cmath>

// Computes the spectrum's y quantities from complex bins and ties each quantity to its batch name
// and label. SpectrumValue holds the formulas; SpectrumValues applies it to each bin, while
// SpectrumDrawValues has its own loop for the two root quantities and hands the others to
// SpectrumValues. The label, name and parse functions read one table, so a new quantity needs both
// a case in the switch and a row in that table.
double SpectrumValue(ESpectrumY y, const CComplexNum& x, int n) {
    const double p = x.Norm();
    const double dn = static_cast<double>(n);
    switch (y) {
    case ESpectrumY::Norm:
        return p;
    case ESpectrumY::Sqrt:
        return std::pow(p, 0.5);
    case ESpectrumY::Power:
        return p / dn;
    case ESpectrumY::Amplitude:
        return 2.0 * std::pow(p, 0.5) / dn;
    case ESpectrumY::Phase:
        return x.Phase();
    }
    return 0.0;
}

std::vector<double> SpectrumValues(ESpectrumY y, const std::vector<CComplexNum>& spectrum, int n) {
    std::vector<double> out(spectrum.size());
    for (size_t k = 0; k < spectrum.size(); ++k)
        out[k] = SpectrumValue(y, spectrum[k], n);
    return out;
}

std::vector<double> SpectrumDrawValues(ESpectrumY y, const std::vector<CComplexNum>& spectrum,
                                       int n) {
    if (y != ESpectrumY::Sqrt && y != ESpectrumY::Amplitude)
        return SpectrumValues(y, spectrum, n);
    std::vector<double> out(spectrum.size());
    // The factor is worked out once before the loop: with n = 1000 a bin of Norm 250000 gives 500
    // * 0.002 = 1, as SpectrumValue's 2 * 500 / 1000.
    const double scale = y == ESpectrumY::Amplitude ? 2.0 / static_cast<double>(n) : 1.0;
    for (size_t k = 0; k < spectrum.size(); ++k)
        out[k] = std::sqrt(spectrum[k].Norm()) * scale;
    return out;
}

// Marks a label for the Qt side's catalog (lupdate reads it); this library itself has no Qt.
#define QT_TRANSLATE_NOOP(context, text) text

namespace {
struct YInfo {
    ESpectrumY y;
    const char* name;
    const char* label;
};
constexpr YInfo kInfo[] = {
    {ESpectrumY::Norm, "norm", "X(k)**2"},
    {ESpectrumY::Sqrt, "sqrt", "√X(k)**2"},
    {ESpectrumY::Power, "power", QT_TRANSLATE_NOOP("SpectrumQuantity", "Power spectrum")},
    {ESpectrumY::Amplitude, "amplitude", QT_TRANSLATE_NOOP("SpectrumQuantity", "Amplitude")},
    {ESpectrumY::Phase, "phase", QT_TRANSLATE_NOOP("SpectrumQuantity", "Phase")},
};
const YInfo& Info(ESpectrumY y) {
    for (const YInfo& i : kInfo)
        if (i.y == y)
            return i;
    // Index 3 is the Amplitude row, the fallback for a value without a row; moving rows changes
    // it.
    return kInfo[3];
}
} // namespace

const char* SpectrumYLabel(ESpectrumY y) {
    return Info(y).label;
}

const char* SpectrumYName(ESpectrumY y) {
    return Info(y).name;
}

// The match is exact, case included, and y is written only on a match, so the caller's value
// survives an unknown name.
int ParseSpectrumY(const std::string& name, ESpectrumY& y) {
    for (const YInfo& i : kInfo)
        if (name == i.name) {
            y = i.y;
            return 1;
        }
    return 0;
}

bool SpectrumYIsMagnitude(ESpectrumY y) {
    return y != ESpectrumY::Phase;
}

double SpectrumYDbFactor(ESpectrumY y) {
    // Ten times the magnitude is 100 times the Norm, and both factors give the same step: 10 *
    // log10(100) = 20 * log10(10) = 20 dB.
    return (y == ESpectrumY::Norm || y == ESpectrumY::Power) ? 10.0 : 20.0;
}
