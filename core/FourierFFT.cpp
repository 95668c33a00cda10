// The radix-2 Sande-Tukey fast transform, with AVX butterflies chosen at run time.
#include "FourierFFT.h"

#include "PowerOfTwo.h"

#include <cstring>
#include <immintrin.h>

// Every butterfly computes exactly  out(p) = a + c;  d = a - c;
// out(q) = (u*d.re - t*d.im, t*d.re + u*d.im)  with u = cos[i], t = s*sin[i].
// The butterflies of one stage are independent, so the order below (two stages per pass;
// whole-series passes for long spans, then region by region in the L2 cache) changes no bit.
namespace {

constexpr int kLongSpan = 1 << 9;    // spans above this: whole-series passes
constexpr int kRegionSpan = 1 << 15; // 512 KiB of complex numbers: a region that stays in L2
constexpr int kTile = 32;            // twiddles per run in the whole-series passes
constexpr int kRegionRun = 4;        // twiddles per run in a region: one cache line of data

// A twiddle factor as two vectors: (u, u) and (-t, t), so that
// u*(d.re, d.im) + (-t, t)*(d.im, d.re) is d*(u + i t) with the same products and sums.
struct Twiddle {
    __m128d u;
    __m128d t;
};

// Two butterflies side by side (k and k + 1) in 256-bit vectors, for CPUs with AVX; the
// products and sums are the same, lane by lane.
#define QUAVIO_AVX __attribute__((target("avx")))

struct TwiddleAvx {
    __m256d u;
    __m256d t;
};

QUAVIO_AVX inline __m256d RotAvx(__m256d d, const TwiddleAvx& w) {
    return _mm256_add_pd(_mm256_mul_pd(w.u, d), _mm256_mul_pd(w.t, _mm256_permute_pd(d, 5)));
}

// Stages s (span l) and s + 1 (span l/2) on the four quarters (qd apart) of a block at p.
QUAVIO_AVX inline void Bfly4Avx(double* p, int qd, const TwiddleAvx* w) {
    double* p1 = p + 2 * qd;
    double* p2 = p1 + 2 * qd;
    double* p3 = p2 + 2 * qd;
    const __m256d x0 = _mm256_loadu_pd(p), x1 = _mm256_loadu_pd(p1);
    const __m256d x2 = _mm256_loadu_pd(p2), x3 = _mm256_loadu_pd(p3);
    const __m256d y0 = _mm256_add_pd(x0, x2), y2 = RotAvx(_mm256_sub_pd(x0, x2), w[0]);
    const __m256d y1 = _mm256_add_pd(x1, x3), y3 = RotAvx(_mm256_sub_pd(x1, x3), w[1]);
    _mm256_storeu_pd(p, _mm256_add_pd(y0, y1));
    _mm256_storeu_pd(p1, RotAvx(_mm256_sub_pd(y0, y1), w[2]));
    _mm256_storeu_pd(p2, _mm256_add_pd(y2, y3));
    _mm256_storeu_pd(p3, RotAvx(_mm256_sub_pd(y2, y3), w[2]));
}

__m128d Rot(__m128d d, const Twiddle& w) {
    return _mm_add_pd(_mm_mul_pd(w.u, d), _mm_mul_pd(w.t, _mm_shuffle_pd(d, d, 1)));
}

void Bfly(double* p, double* q, const Twiddle& w) {
    const __m128d a = _mm_load_pd(p);
    const __m128d c = _mm_load_pd(q);
    _mm_store_pd(p, _mm_add_pd(a, c));
    _mm_store_pd(q, Rot(_mm_sub_pd(a, c), w));
}

// The 128-bit form of Bfly4Avx, one butterfly per vector.
void Bfly4(double* p, int qd, const Twiddle* w) {
    double* p1 = p + 2 * qd;
    double* p2 = p1 + 2 * qd;
    double* p3 = p2 + 2 * qd;
    const __m128d x0 = _mm_load_pd(p), x1 = _mm_load_pd(p1);
    const __m128d x2 = _mm_load_pd(p2), x3 = _mm_load_pd(p3);
    const __m128d y0 = _mm_add_pd(x0, x2), y2 = Rot(_mm_sub_pd(x0, x2), w[0]);
    const __m128d y1 = _mm_add_pd(x1, x3), y3 = Rot(_mm_sub_pd(x1, x3), w[1]);
    _mm_store_pd(p, _mm_add_pd(y0, y1));
    _mm_store_pd(p1, Rot(_mm_sub_pd(y0, y1), w[2]));
    _mm_store_pd(p2, _mm_add_pd(y2, y3));
    _mm_store_pd(p3, Rot(_mm_sub_pd(y2, y3), w[2]));
}

bool CpuHasAvx() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}

bool g_bAvx = CpuHasAvx(); // 256-bit kernels in use

struct DifPass {
    double* x;        // interleaved re, im of the series, in place
    const double* cs; // cosine table
    const double* sn; // sine table
    __m128d sign;     // flips the sine into (-t, t) for the direction
    int n;            // size
    int m;            // number of stages
    int next;         // next stage whose start is still to be announced
    CFourierFFT* self;

    Twiddle Tw(int i) const { return {_mm_set1_pd(cs[i]), _mm_xor_pd(_mm_set1_pd(sn[i]), sign)}; }
    QUAVIO_AVX TwiddleAvx TwAvx(int i0, int i1) const {
        const __m256d sign2 = _mm256_set_m128d(sign, sign);
        return {_mm256_set_m128d(_mm_set1_pd(cs[i1]), _mm_set1_pd(cs[i0])),
                _mm256_xor_pd(_mm256_set_m128d(_mm_set1_pd(sn[i1]), _mm_set1_pd(sn[i0])), sign2)};
    }

    // Announces the stage when its first butterfly is next; true when it was.
    bool Announce(int stage) {
        if (stage != next)
            return false;
        self->OnProgress(m, stage);
        ++next;
        return true;
    }
    // Stage s + 1 is announced inside the first group, before its first butterfly, so the
    // first group of a pass is done butterfly by butterfly when the pass begins a stage.
    bool FirstGroup(int b, int l, int s) {
        if (!Announce(s))
            return false;
        const int qd = l / 4;
        double* p = x + 2 * b;
        const Twiddle w0 = Tw(0), w2 = Tw(qd * (n / l));
        Bfly(p, p + 4 * qd, w0);
        Bfly(p + 2 * qd, p + 6 * qd, w2);
        Announce(s + 1);
        Bfly(p, p + 2 * qd, w0);
        Bfly(p + 4 * qd, p + 6 * qd, w0);
        return true;
    }

    // Stages s and s + 1 on every block of span l in [b, b + len). The twiddles of a run of
    // up to runMax consecutive k are gathered once from the tables (where the short spans'
    // entries lie far apart) and swept over every block, so that each data line is read and
    // written once per pass.
    void Radix4(int b, int len, int l, int s, int runMax) {
        const int qd = l / 4;
        const int stride = n / l;
        const int run = qd < runMax ? qd : runMax;
        if (g_bAvx && qd >= 2)
            return Radix4Avx(b, len, l, s, run);
        bool first = FirstGroup(b, l, s);
        Twiddle w[kTile][3];
        for (int ka = 0; ka < qd; ka += run) {
            for (int j = 0; j < run; ++j) {
                const int k = ka + j;
                w[j][0] = Tw(k * stride);
                w[j][1] = Tw((k + qd) * stride);
                w[j][2] = Tw(2 * k * stride);
            }
            for (int blk = b; blk < b + len; blk += l) {
                for (int j = first ? 1 : 0; j < run; ++j)
                    Bfly4(x + 2 * (blk + ka + j), qd, w[j]);
                first = false;
            }
        }
    }
    // The same with two twiddles per vector (run is even).
    QUAVIO_AVX void Radix4Avx(int b, int len, int l, int s, int run) {
        const int qd = l / 4;
        const int stride = n / l;
        bool first = FirstGroup(b, l, s);
        if (first) { // twiddle 1 of the first block, which shares a vector with twiddle 0
            const Twiddle w1[3] = {Tw(stride), Tw((1 + qd) * stride), Tw(2 * stride)};
            Bfly4(x + 2 * (b + 1), qd, w1);
        }
        TwiddleAvx w[kTile / 2][3];
        for (int ka = 0; ka < qd; ka += run) {
            for (int j = 0; 2 * j < run; ++j) {
                const int k = ka + 2 * j;
                w[j][0] = TwAvx(k * stride, (k + 1) * stride);
                w[j][1] = TwAvx((k + qd) * stride, (k + 1 + qd) * stride);
                w[j][2] = TwAvx(2 * k * stride, 2 * (k + 1) * stride);
            }
            for (int blk = b; blk < b + len; blk += l) {
                for (int j = first ? 1 : 0; 2 * j < run; ++j)
                    Bfly4Avx(x + 2 * (blk + ka + 2 * j), qd, w[j]);
                first = false;
            }
        }
    }
    // The last stage (span 2) on [b, b + len).
    void Radix2Last(int b, int len) {
        Announce(m - 1);
        const Twiddle w = Tw(0);
        for (double* p = x + 2 * b; p < x + 2 * (b + len); p += 4)
            Bfly(p, p + 2, w);
    }

    // Whole-series passes while the spans are long; the remaining short spans region by
    // region, each region staying in the L2 cache.
    void Run() {
        int l = n, s = 0;
        for (; l > kLongSpan; l /= 4, s += 2)
            Radix4(0, n, l, s, kTile);
        const int region = n < kRegionSpan ? n : kRegionSpan;
        for (int r = 0; r < n; r += region) {
            int lr = l, sr = s;
            for (; lr >= 4; lr /= 4, sr += 2)
                Radix4(r, region, lr, sr, kRegionRun);
            if (lr == 2)
                Radix2Last(r, region);
        }
    }
};

// Bit-reversal permutation through 32 x 32 tiles: rows of the tile are contiguous runs of 32
// elements, so every cache line read or written is used whole.
void BitReverse(CComplexNum* x, int n, int m) {
    constexpr int kQ = 5, kT = 1 << kQ;
    if (m < 2 * kQ) { // small: the plain swap loop
        for (int i = 1, j = n / 2; i < n - 1; ++i) {
            if (i < j) {
                const CComplexNum t = x[i];
                x[i] = x[j];
                x[j] = t;
            }
            int h = n / 2;
            while (h <= j) {
                j -= h;
                h /= 2;
            }
            j += h;
        }
        return;
    }
    int rq[kT];
    for (int i = 0; i < kT; ++i) {
        rq[i] = 0;
        for (int bit = 0; bit < kQ; ++bit)
            rq[i] |= ((i >> bit) & 1) << (kQ - 1 - bit);
    }
    const int midBits = m - 2 * kQ;
    const int rowStride = n >> kQ;
    CComplexNum a[kT * kT], b[kT * kT];
    for (int mid = 0; mid < (1 << midBits); ++mid) {
        int mr = 0;
        for (int bit = 0; bit < midBits; ++bit)
            mr |= ((mid >> bit) & 1) << (midBits - 1 - bit);
        if (mr < mid)
            continue;
        CComplexNum* t0 = x + (mid << kQ);
        CComplexNum* t1 = x + (mr << kQ);
        for (int r = 0; r < kT; ++r)
            std::memcpy(static_cast<void*>(a + r * kT), t0 + r * rowStride, sizeof a / kT);
        if (mr != mid)
            for (int r = 0; r < kT; ++r)
                std::memcpy(static_cast<void*>(b + r * kT), t1 + r * rowStride, sizeof b / kT);
        for (int r = 0; r < kT; ++r)
            for (int j = 0; j < kT; ++j)
                t1[r * rowStride + j] = a[rq[j] * kT + rq[r]];
        if (mr != mid)
            for (int r = 0; r < kT; ++r)
                for (int j = 0; j < kT; ++j)
                    t0[r * rowStride + j] = b[rq[j] * kT + rq[r]];
    }
}

} // namespace

CFourierFFT::~CFourierFFT() = default;

bool CFourierFFT::UseAvx(bool bUse) {
    g_bAvx = bUse && CpuHasAvx();
    return g_bAvx;
}

int CFourierFFT::Transform(int direction) {
    const int n = m_bufIn.m_nCount;
    if (m_bufOut.m_pBuff && n > 0)
        std::memcpy(static_cast<void*>(m_bufOut.m_pBuff), m_bufIn.m_pBuff,
                    static_cast<std::size_t>(n) * sizeof(CComplexNum));
    int m = 0;
    if (!IsPowerOfTwo(n, m))
        return 0;
    DifPass pass{reinterpret_cast<double*>(m_bufOut.m_pBuff),
                 m_bufCos.m_pBuff,
                 m_bufSin.m_pBuff,
                 direction ? _mm_set_pd(0.0, -0.0) : _mm_set_pd(-0.0, 0.0),
                 n,
                 m,
                 0,
                 this};
    if (m > 0)
        pass.Run();
    BitReverse(m_bufOut.m_pBuff, n, m);
    return 1;
}
