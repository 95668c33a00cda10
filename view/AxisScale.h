// Axis mapping (linear, logarithmic, dB) that never yields NaN or infinite coordinates,
// and tick placement for each kind of axis.
#pragma once

#include <string>
#include <vector>

enum class EAxisScale { Linear, Log, Db };

// A value's coordinate along an axis: itself (linear), log10 (log) or factor * log10 (dB).
// Zero, negative and NaN values have no coordinate on a log or dB axis: the result is
// NaN then, which CAxisMap puts on the axis floor.
double AxisCoord(EAxisScale scale, double value, double dbFactor = 20.0);
// The value at a coordinate (inverse of AxisCoord).
double AxisValue(EAxisScale scale, double coord, double dbFactor = 20.0);

// Coordinates [lo, hi] onto pixels [p0, p1] (p1 < p0 for a y axis drawn upwards).
class CAxisMap {
public:
    CAxisMap() = default;
    CAxisMap(EAxisScale scale, double lo, double hi, double p0, double p1, double dbFactor = 20.0);

    // A finite pixel for every value: values without a coordinate at the floor p0, the
    // others clamped to a band ten thousand axis lengths around [p0, p1] (callers cut
    // their geometry at the frame).
    double ToPixel(double value) const;
    double CoordToPixel(double coord) const;
    double PixelToCoord(double pixel) const;
    double PixelToValue(double pixel) const {
        return AxisValue(m_scale, PixelToCoord(pixel), m_db);
    }

    EAxisScale scale() const { return m_scale; }
    double lo() const { return m_lo; }
    double hi() const { return m_hi; }
    double dbFactor() const { return m_db; }

private:
    EAxisScale m_scale = EAxisScale::Linear;
    double m_lo = 0.0, m_hi = 1.0, m_p0 = 0.0, m_p1 = 1.0, m_db = 20.0;
};

struct CTick {
    double dCoord; // position in axis coordinates
    bool bMajor;   // labelled
    std::string strLabel;
};

// 1-2-5 steps with at most about maxTicks labelled ticks over [lo, hi], labelled in one format
// (fixed decimals, or SI prefixes for large and small values: "500k", "1.5M", "20µ").
std::vector<CTick> LinearTicks(double lo, double hi, int maxTicks = 8);
// Ticks of a log axis over the coordinates [lo, hi] (decades): labelled decades, thinned to
// about maxTicks, and the 2 ... 9 multiples between them when few decades are shown; a span
// under one decade falls back to linear ticks of the values.
std::vector<CTick> LogTicks(double lo, double hi, int maxTicks = 8);
// Ticks for an axis of the given scale over coordinates [lo, hi] (dB axes tick linearly).
std::vector<CTick> AxisTicks(EAxisScale scale, double lo, double hi, int maxTicks = 8);
