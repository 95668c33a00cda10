// Min/max summaries of a series at every power-of-two span, for drawing a pixel column at once.
#include "MinMaxPyramid.h"

#include <algorithm>
#include <limits>

namespace {
// The neutral start for Add and Merge: the first number replaces both ends, and if none comes,
// dMin stays above dMax and IsEmpty holds.
constexpr CMinMax kEmpty = {std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};

// NaN as v leaves m as it is (std::min and std::max keep their first argument then).
void Add(CMinMax& m, double v) {
    m.dMin = std::min(m.dMin, v);
    m.dMax = std::max(m.dMax, v);
}

void Merge(CMinMax& m, const CMinMax& o) {
    m.dMin = std::min(m.dMin, o.dMin);
    m.dMax = std::max(m.dMax, o.dMax);
}
} // namespace

void CMinMaxPyramid::Build(const double* p, size_t n) {
    m_p = p;
    m_n = n;
    m_levels.clear();
    const size_t block = size_t{1} << kFirstLevel;
    // Only whole blocks are summarised. With 20 samples there are two, and Range reads samples 16
    // to 19 from the series itself.
    std::vector<CMinMax> level(n / block, kEmpty);
    for (size_t b = 0; b < level.size(); ++b) {
        CMinMax m = kEmpty;
        for (size_t i = b * block; i < (b + 1) * block; ++i)
            Add(m, p[i]);
        level[b] = m;
    }
    while (!level.empty()) {
        // An odd last block gets no parent but stays reachable on its own level. One block gives
        // an empty next level, which ends the loop.
        std::vector<CMinMax> up(level.size() / 2);
        for (size_t b = 0; b < up.size(); ++b) {
            up[b] = level[2 * b];
            Merge(up[b], level[2 * b + 1]);
        }
        m_levels.push_back(std::move(level));
        level = std::move(up);
    }
}

CMinMax CMinMaxPyramid::Range(size_t i0, size_t i1) const {
    CMinMax m = kEmpty;
    i1 = std::min(i1, m_n);
    size_t i = i0;
    while (i < i1) {
        // The largest aligned block that starts at i and ends by i1.
        int level = -1;
        // Range(5, 40) over 100 samples adds 5, 6 and 7 singly, then merges the blocks 8-15, 16-31
        // and 32-39. An empty or reversed range does not enter the loop and returns kEmpty.
        for (int l = static_cast<int>(m_levels.size()) - 1; l >= 0; --l) {
            const size_t size = size_t{1} << (l + kFirstLevel);
            if (i % size == 0 && i + size <= i1) {
                level = l;
                break;
            }
        }
        if (level < 0) {
            Add(m, m_p[i]);
            ++i;
        } else {
            const size_t size = size_t{1} << (level + kFirstLevel);
            // The block exists because it is aligned and ends within the series.
            Merge(m, m_levels[level][i / size]);
            i += size;
        }
    }
    return m;
}

std::vector<CMinMax> ColumnEnvelope(const CMinMaxPyramid& pyramid,
                                    const std::vector<size_t>& edges) {
    std::vector<CMinMax> out;
    if (edges.size() < 2)
        return out;
    out.reserve(edges.size() - 1);
    for (size_t c = 0; c + 1 < edges.size(); ++c) {
        const size_t a = edges[c], b = edges[c + 1];
        // Edges 0, 10, 20 give [0, 10) and [9, 20). A column without samples is not widened, so it
        // stays empty instead of repeating its neighbour's last sample.
        out.push_back(pyramid.Range(a > 0 && b > a ? a - 1 : a, b));
    }
    return out;
}
