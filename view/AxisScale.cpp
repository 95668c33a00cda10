// Axis mapping (linear, log, dB) with a floor for values a log axis cannot show, and the ticks.
#include "AxisScale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

double AxisCoord(EAxisScale scale, double value, double dbFactor) {
    if (scale == EAxisScale::Linear)
        return value;
    // Written as a negation so that NaN, for which every comparison is false, also ends here.
    if (!(value > 0.0))
        return std::numeric_limits<double>::quiet_NaN();
    const double c = std::log10(value);
    // With the factor 20 a value of 100 has the coordinate 2 on a log axis and 40 on a dB axis.
    return scale == EAxisScale::Db ? dbFactor * c : c;
}

double AxisValue(EAxisScale scale, double coord, double dbFactor) {
    switch (scale) {
    case EAxisScale::Linear:
        return coord;
    case EAxisScale::Log:
        return std::pow(10.0, coord);
    case EAxisScale::Db:
        return std::pow(10.0, coord / dbFactor);
    }
    return coord;
}

CAxisMap::CAxisMap(EAxisScale scale, double lo, double hi, double p0, double p1, double dbFactor)
    : m_scale(scale), m_lo(lo), m_hi(hi), m_p0(p0), m_p1(p1), m_db(dbFactor) {
    // An empty, reversed or non-finite range becomes one unit wide around lo, or around 0 when lo
    // itself is not finite: 5 to 5 becomes 4.5 to 5.5. This keeps the divisor in CoordToPixel from
    // being zero at ordinary magnitudes.
    if (!std::isfinite(m_lo) || !std::isfinite(m_hi) || !(m_hi > m_lo)) {
        const double mid = std::isfinite(m_lo) ? m_lo : 0.0;
        m_lo = mid - 0.5;
        m_hi = mid + 0.5;
    }
}

double CAxisMap::CoordToPixel(double coord) const {
    if (std::isnan(coord))
        return m_p0;
    // The added 1 keeps the clamping band from shrinking to nothing when both ends fall on the
    // same pixel.
    const double len = std::fabs(m_p1 - m_p0) + 1.0;
    const double lo = std::min(m_p0, m_p1) - 1e4 * len, hi = std::max(m_p0, m_p1) + 1e4 * len;
    const double t = (coord - m_lo) / (m_hi - m_lo);
    const double p = m_p0 + t * (m_p1 - m_p0);
    // An infinite coordinate on an axis of zero pixel length gives infinity times zero, which is
    // NaN; std::clamp would pass it through.
    if (std::isnan(p))
        return m_p0;
    return std::clamp(p, lo, hi);
}

double CAxisMap::ToPixel(double value) const {
    return CoordToPixel(AxisCoord(m_scale, value, m_db));
}

double CAxisMap::PixelToCoord(double pixel) const {
    // Without a pixel length there is nothing to divide by, so the low end stands for every pixel.
    if (m_p1 == m_p0)
        return m_lo;
    // Not clamped: a pixel outside the axis gives a coordinate outside [lo, hi].
    return m_lo + (pixel - m_p0) / (m_p1 - m_p0) * (m_hi - m_lo);
}

namespace {
// The SI prefixes from 1e-15 to 1e15, three decades apart.
constexpr const char* kPrefixes[] = {"f", "p", "n", "µ", "m", "", "k", "M", "G", "T", "P"};

// One format for every label of an axis: fixed decimals from the step when the values need at
// most five digits before the point and the step at most four after it, else the values in the
// SI unit of the largest with the decimals that unit's step needs ("500k", "1.5M", "20µ").
std::vector<std::string> FormatTicks(const std::vector<double>& values, double step) {
    double mag = 0.0;
    for (double v : values)
        mag = std::max(mag, std::fabs(v));
    // The step is positive, so the logarithm below stays finite even when the only value is 0.
    mag = std::max(mag, step);
    int exp3 = 0;
    // Rounded down to a multiple of three: 500000 has the logarithm 5.7, which gives 3 and the
    // prefix "k" at index 6. The clamp to 15 either way keeps the index within the 11 prefixes.
    if (mag >= 1e5 || step < 1e-4)
        exp3 = std::clamp(static_cast<int>(std::floor(std::log10(mag) / 3.0)) * 3, -15, 15);
    const double unit = std::pow(10.0, exp3);
    const char* prefix = kPrefixes[exp3 / 3 + 5];
    // A step of 0.5 in the chosen unit has the logarithm -0.3, rounded down to -1, so one decimal.
    // The 1e-9 keeps a step such as 0.001, whose logarithm may come out just below -3, from
    // getting a decimal too many.
    const int decimals =
        std::clamp(static_cast<int>(-std::floor(std::log10(step / unit) + 1e-9)), 0, 15);
    std::vector<std::string> out;
    char buf[64];
    for (double v : values) {
        // A rounding remainder near zero, or a negative zero, is labelled as a plain "0" without
        // sign, decimals or prefix.
        if (std::fabs(v) < step * 1e-9)
            v = 0.0;
        if (v == 0.0)
            std::snprintf(buf, sizeof buf, "0");
        else
            std::snprintf(buf, sizeof buf, "%.*f%s", decimals, v / unit, prefix);
        out.push_back(buf);
    }
    return out;
}

// Takes the smallest of 1, 2, 5 or 10 times a power of ten that is no less than span / maxTicks. A
// span of 10 with 8 ticks needs 1.25 and gets 2.
double NiceStep(double span, int maxTicks) {
    const double raw = span / std::max(1, maxTicks);
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * mag >= raw)
            return m * mag;
    return 10.0 * mag;
}
} // namespace

std::vector<CTick> LinearTicks(double lo, double hi, int maxTicks) {
    std::vector<CTick> ticks;
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo))
        return ticks;
    const double step = NiceStep(hi - lo, maxTicks);
    // The span can overflow to infinity or the step underflow to zero even though lo and hi are
    // finite.
    if (!(step > 0.0) || !std::isfinite(step))
        return ticks;
    const double first = std::ceil(lo / step);
    std::vector<double> values;
    // Each tick is a whole multiple of the step, not a running sum, so errors do not build up. The
    // tolerance keeps a tick that falls on hi, and the cap ends the loop even where i is too large
    // for adding 1 to change it.
    for (double i = first; i * step <= hi + step * 1e-9 && values.size() < 1000; i += 1.0)
        values.push_back(i * step);
    const std::vector<std::string> labels = FormatTicks(values, step);
    for (size_t i = 0; i < values.size(); ++i)
        ticks.push_back({values[i], true, labels[i]});
    return ticks;
}

std::vector<CTick> LogTicks(double lo, double hi, int maxTicks) {
    std::vector<CTick> ticks;
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo))
        return ticks;
    const double span = hi - lo;
    if (span < 1.0) {
        // Less than a decade: linear steps of the values, placed at their logarithms.
        for (CTick t : LinearTicks(std::pow(10.0, lo), std::pow(10.0, hi), maxTicks)) {
            // A very low coordinate can underflow to the value 0, and a tick there has no
            // logarithm. The label keeps the value's own text; only the position changes.
            if (t.dCoord > 0.0) {
                t.dCoord = std::log10(t.dCoord);
                ticks.push_back(t);
            }
        }
        return ticks;
    }
    // 20 decades with 8 ticks give 3. Exponents divisible by 3 are then labelled, counted from 0
    // and not from lo, so labels keep their decades when the range moves.
    const int every = std::max(1, static_cast<int>(std::ceil(span / std::max(1, maxTicks))));
    const bool minors = every == 1 && span <= 6.0;
    // Plain numbers when every labelled decade has one, else powers of ten throughout.
    const bool plain = std::floor(lo) >= -3.0 && std::ceil(hi) <= 5.0;
    // Starts at the decade at or below lo, because its multiples may be in range when the decade
    // itself is not: for lo = 0.5 the decade 0 is left out, but 4 to 9 are shown.
    for (double d = std::floor(lo); d <= std::ceil(hi); d += 1.0) {
        if (d >= lo - 1e-9 && d <= hi + 1e-9 && static_cast<long long>(d) % every == 0) {
            char buf[32];
            const double v = std::pow(10.0, d);
            if (plain)
                std::snprintf(buf, sizeof buf, "%g", v);
            else
                std::snprintf(buf, sizeof buf, "1e%d", static_cast<int>(d));
            ticks.push_back({d, true, buf});
        }
        if (minors)
            for (int m = 2; m <= 9; ++m) {
                const double c = d + std::log10(static_cast<double>(m));
                if (c >= lo && c <= hi)
                    ticks.push_back({c, false, std::string()});
            }
    }
    std::sort(ticks.begin(), ticks.end(),
              [](const CTick& a, const CTick& b) { return a.dCoord < b.dCoord; });
    return ticks;
}

// dB coordinates are already logarithms, so even steps suit them and the labels are numbers of dB.
std::vector<CTick> AxisTicks(EAxisScale scale, double lo, double hi, int maxTicks) {
    if (scale == EAxisScale::Log)
        return LogTicks(lo, hi, maxTicks);
    return LinearTicks(lo, hi, maxTicks);
}
