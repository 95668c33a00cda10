// Minimum and maximum of any index range of a long series in logarithmic time, so that a
// plot can draw one min/max bar per pixel column without losing a one-sample spike.
#pragma once

#include <cstddef>
#include <vector>

struct CMinMax {
    double dMin; // +inf when the range holds no number
    double dMax; // -inf when the range holds no number
    bool IsEmpty() const { return !(dMin <= dMax); }
};

class CMinMaxPyramid {
public:
    // Summarises p[0 ... n-1], which must outlive the pyramid (it is read for the range
    // ends). NaN values are left out; infinities count.
    void Build(const double* p, size_t n);
    size_t size() const { return m_n; }
    const double* data() const { return m_p; }

    // Minimum and maximum over [i0, i1), clipped to the series.
    CMinMax Range(size_t i0, size_t i1) const;

private:
    static constexpr int kFirstLevel = 3; // the smallest summarised block: 8 samples

    const double* m_p = nullptr;
    size_t m_n = 0;
    // m_levels[l]: one CMinMax per aligned block of 2^(l + kFirstLevel) samples.
    std::vector<std::vector<CMinMax>> m_levels;
};

// The min/max of each pixel column of a plot: column c spans the samples [edges[c],
// edges[c + 1]) and also the last sample before it, so neighbouring bars join up like a line.
// edges holds one more entry than there are columns and never decreases.
std::vector<CMinMax> ColumnEnvelope(const CMinMaxPyramid& pyramid,
                                    const std::vector<size_t>& edges);
