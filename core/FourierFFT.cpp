// The radix-2 Sande-Tukey fast transform, with SSE2 / AVX or NEON butterflies chosen at run time.
#include "FourierFFT.h"

#include "PowerOfTwo.h"
#include "WorkerPool.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#if defined(__x86_64__)
#define QUAVIO_X86 1
#include <immintrin.h>
#elif defined(__aarch64__)
#define QUAVIO_NEON 1
#include <arm_neon.h>
#endif

// Every butterfly computes exactly  out(p) = a + c;  d = a - c;
// out(q) = (u*d.re + (-t)*d.im, u*d.im + t*d.re)  with u = cos[i], t = s*sin[i].
// The butterflies of one stage are independent, so the order below (two stages per pass;
// whole-series passes for long spans, then region by region in the L2 cache; pieces of a pass
// or whole regions on several threads) changes no bit.
namespace {

using Kernel = CFourierFFT::Kernel;

constexpr int kLongSpan = 1 << 9;    // spans above this: whole-series passes
constexpr int kRegionSpan = 1 << 15; // 512 KiB of complex numbers: a region that stays in L2
constexpr int kTile = 32;            // twiddles per run in the whole-series passes
constexpr int kRegionRun = 4;        // twiddles per run in a region: one cache line of data
constexpr int kCompactMin = 1 << 19; // from here on the series leaves the caches: regions of
                                     // kRegionSpan with the short spans' twiddles side by side
// Smaller series stay on the caller's thread: measured (bench/bench_threads.cpp, a run's
// three transforms), 2^16 and 2^17 take up to 1.6 times as long on 2 to 8 threads as on one;
// from 2^18 on the threads gain on a machine that has the cores free.
constexpr int kSpreadMin = 1 << 18;
constexpr int kSpreadGrain = 1 << 14; // the shortest piece of a spread element loop

#define QUAVIO_INLINE inline __attribute__((always_inline))

// The twiddles of one span, k = 0 .. span/2 - 1: cos and sin at base + k*step of the tables
// (the engine's own, or a copy of the span's entries side by side); the direction's
// t = sin forward, -sin inverse.
struct Tables {
    const double* cs;
    const double* sn;
    bool forward;
    int base;
    int step;

    int At(int k) const { return base + k * step; }
};

// The portable kernel: a twiddle as u and the two signed sines (-t for re, t for im).
struct TwScalar {
    double u, tRe, tIm;
};

struct Cplx {
    double re, im;
};

// The butterflies of a kernel of one butterfly per call, from its vector type V and its Load,
// Store, Add, Sub and Rot (d times the twiddle).
template <class Ops> struct Butterflies : Ops {
    static constexpr int kWidth = 1; // butterflies per call
    using V = typename Ops::V;
    using W = typename Ops::W;
    static QUAVIO_INLINE void Bfly(double* p, double* q, const W& w) {
        const V a = Ops::Load(p), c = Ops::Load(q);
        Ops::Store(p, Ops::Add(a, c));
        Ops::Store(q, Ops::Rot(Ops::Sub(a, c), w));
    }
    // Stages s (span l) and s + 1 (span l/2) on the four quarters (qd apart) of a block read
    // at a (the block itself, or the input in the first pass) and written at p.
    static QUAVIO_INLINE void Bfly4(const double* a, double* p, int qd, const W* w) {
        double* p1 = p + 2 * qd;
        double* p2 = p1 + 2 * qd;
        double* p3 = p2 + 2 * qd;
        const int d = 2 * qd;
        const V x0 = Ops::Load(a), x1 = Ops::Load(a + d);
        const V x2 = Ops::Load(a + 2 * d), x3 = Ops::Load(a + 3 * d);
        const V y0 = Ops::Add(x0, x2), y2 = Ops::Rot(Ops::Sub(x0, x2), w[0]);
        const V y1 = Ops::Add(x1, x3), y3 = Ops::Rot(Ops::Sub(x1, x3), w[1]);
        Ops::Store(p, Ops::Add(y0, y1));
        Ops::Store(p1, Ops::Rot(Ops::Sub(y0, y1), w[2]));
        Ops::Store(p2, Ops::Add(y2, y3));
        Ops::Store(p3, Ops::Rot(Ops::Sub(y2, y3), w[2]));
    }
};

struct ScalarOps {
    using V = Cplx;
    using W = TwScalar;
    static QUAVIO_INLINE W Make(const Tables& t, int k) {
        const int i = t.At(k);
        const double s = t.forward ? t.sn[i] : -t.sn[i];
        return {t.cs[i], -s, s};
    }
    static QUAVIO_INLINE V Load(const double* p) { return {p[0], p[1]}; }
    static QUAVIO_INLINE void Store(double* p, V v) {
        p[0] = v.re;
        p[1] = v.im;
    }
    static QUAVIO_INLINE V Add(V a, V b) { return {a.re + b.re, a.im + b.im}; }
    static QUAVIO_INLINE V Sub(V a, V b) { return {a.re - b.re, a.im - b.im}; }
    static QUAVIO_INLINE V Rot(V d, const W& w) {
        return {w.u * d.re + w.tRe * d.im, w.u * d.im + w.tIm * d.re};
    }
};
using ScalarKernel = Butterflies<ScalarOps>;

#ifdef QUAVIO_X86
// A twiddle factor as two vectors: (u, u) and (-t, t), so that
// u*(d.re, d.im) + (-t, t)*(d.im, d.re) is d*(u + i t) with the same products and sums.
struct Twiddle {
    __m128d u;
    __m128d t;
};

// The lanes' signs that turn (sin, sin) into (-t, t).
QUAVIO_INLINE __m128d SineSign(bool forward) {
    return forward ? _mm_set_pd(0.0, -0.0) : _mm_set_pd(-0.0, 0.0);
}

struct Sse2Ops {
    using V = __m128d;
    using W = Twiddle;
    static QUAVIO_INLINE W Make(const Tables& t, int k) {
        const int i = t.At(k);
        return {_mm_set1_pd(t.cs[i]), _mm_xor_pd(_mm_set1_pd(t.sn[i]), SineSign(t.forward))};
    }
    static QUAVIO_INLINE V Load(const double* p) { return _mm_load_pd(p); }
    static QUAVIO_INLINE void Store(double* p, V v) { _mm_store_pd(p, v); }
    static QUAVIO_INLINE V Add(V a, V b) { return _mm_add_pd(a, b); }
    static QUAVIO_INLINE V Sub(V a, V b) { return _mm_sub_pd(a, b); }
    static QUAVIO_INLINE V Rot(V d, const W& w) {
        return _mm_add_pd(_mm_mul_pd(w.u, d), _mm_mul_pd(w.t, _mm_shuffle_pd(d, d, 1)));
    }
};
using Sse2Kernel = Butterflies<Sse2Ops>;

// Two butterflies side by side (k and k + 1) in 256-bit vectors, for CPUs with AVX; the
// products and sums are the same, lane by lane.
#define QUAVIO_AVX __attribute__((target("avx")))

struct TwiddleAvx {
    __m256d u;
    __m256d t;
};

QUAVIO_AVX QUAVIO_INLINE __m256d RotAvx(__m256d d, const TwiddleAvx& w) {
    return _mm256_add_pd(_mm256_mul_pd(w.u, d), _mm256_mul_pd(w.t, _mm256_permute_pd(d, 5)));
}

struct AvxKernel {
    static constexpr int kWidth = 2;
    using W = TwiddleAvx;
    // The twiddles of k and k + 1.
    static QUAVIO_AVX W Make(const Tables& t, int k) {
        const int i = t.At(k), i1 = t.At(k + 1);
        const __m128d sign = SineSign(t.forward);
        const __m256d sign2 = _mm256_set_m128d(sign, sign);
        return {
            _mm256_set_m128d(_mm_set1_pd(t.cs[i1]), _mm_set1_pd(t.cs[i])),
            _mm256_xor_pd(_mm256_set_m128d(_mm_set1_pd(t.sn[i1]), _mm_set1_pd(t.sn[i])), sign2)};
    }
    static QUAVIO_AVX void Bfly4(const double* a, double* p, int qd, const W* w) {
        double* p1 = p + 2 * qd;
        double* p2 = p1 + 2 * qd;
        double* p3 = p2 + 2 * qd;
        const int d = 2 * qd;
        const __m256d x0 = _mm256_loadu_pd(a), x1 = _mm256_loadu_pd(a + d);
        const __m256d x2 = _mm256_loadu_pd(a + 2 * d), x3 = _mm256_loadu_pd(a + 3 * d);
        const __m256d y0 = _mm256_add_pd(x0, x2), y2 = RotAvx(_mm256_sub_pd(x0, x2), w[0]);
        const __m256d y1 = _mm256_add_pd(x1, x3), y3 = RotAvx(_mm256_sub_pd(x1, x3), w[1]);
        _mm256_storeu_pd(p, _mm256_add_pd(y0, y1));
        _mm256_storeu_pd(p1, RotAvx(_mm256_sub_pd(y0, y1), w[2]));
        _mm256_storeu_pd(p2, _mm256_add_pd(y2, y3));
        _mm256_storeu_pd(p3, RotAvx(_mm256_sub_pd(y2, y3), w[2]));
    }
};

bool CpuHasAvx() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}

Kernel WidestKernel() {
    return CpuHasAvx() ? Kernel::Avx : Kernel::Sse2;
}

bool HasKernel(Kernel k) {
    return k == Kernel::Portable || k == Kernel::Sse2 || (k == Kernel::Avx && CpuHasAvx());
}
#elif defined(QUAVIO_NEON)
// One butterfly in 128-bit NEON vectors, as the SSE2 kernel: the same products and sums lane by
// lane, multiplies and adds kept apart (no fused multiply-add).
struct TwiddleNeon {
    float64x2_t u;
    float64x2_t t;
};

struct NeonOps {
    using V = float64x2_t;
    using W = TwiddleNeon;
    static QUAVIO_INLINE W Make(const Tables& t, int k) {
        const int i = t.At(k);
        // The sign bit of the lane that takes -t: (-t, t) from (sin, sin).
        const uint64x2_t sign = t.forward ? vcombine_u64(vcreate_u64(1ULL << 63), vcreate_u64(0))
                                          : vcombine_u64(vcreate_u64(0), vcreate_u64(1ULL << 63));
        const uint64x2_t sn = vreinterpretq_u64_f64(vdupq_n_f64(t.sn[i]));
        return {vdupq_n_f64(t.cs[i]), vreinterpretq_f64_u64(veorq_u64(sn, sign))};
    }
    static QUAVIO_INLINE V Load(const double* p) { return vld1q_f64(p); }
    static QUAVIO_INLINE void Store(double* p, V v) { vst1q_f64(p, v); }
    static QUAVIO_INLINE V Add(V a, V b) { return vaddq_f64(a, b); }
    static QUAVIO_INLINE V Sub(V a, V b) { return vsubq_f64(a, b); }
    static QUAVIO_INLINE V Rot(V d, const W& w) {
        return vaddq_f64(vmulq_f64(w.u, d), vmulq_f64(w.t, vextq_f64(d, d, 1)));
    }
};
using NeonKernel = Butterflies<NeonOps>;

Kernel WidestKernel() {
    return Kernel::Neon; // every aarch64 CPU has it
}

bool HasKernel(Kernel k) {
    return k == Kernel::Portable || k == Kernel::Neon;
}
#else
Kernel WidestKernel() {
    return Kernel::Portable;
}

bool HasKernel(Kernel k) {
    return k == Kernel::Portable;
}
#endif

Kernel g_kernel = WidestKernel(); // the butterflies in use

// Stages s and s + 1 (span l, twiddles tl; span l/2, th) of a pass on [b, b + len), units
// [u0, u1): unit u is the run of `run` consecutive k from (u / blocks) * run, in block
// u % blocks. The twiddles of a run are gathered once and swept over the blocks, so that each
// data line is read and written once per pass. The first `skip` k of the pass's first block
// are left out: the first group did them. The butterflies read src and write x (in place when
// src is x).
template <class K>
QUAVIO_INLINE void Sweep(const double* src, double* x, const Tables& tl, const Tables& th, int b,
                         int len, int l, int run, std::int64_t u0, std::int64_t u1, int skip) {
    const int qd = l / 4;
    const std::int64_t blocks = len / l;
    typename K::W w[kTile / K::kWidth][3];
    std::int64_t bi = u0 % blocks;
    for (std::int64_t u = u0, ri = u0 / blocks; u < u1; ++ri, bi = 0) {
        const int ka = static_cast<int>(ri) * run;
        for (int j = 0; j * K::kWidth < run; ++j) {
            const int k = ka + j * K::kWidth;
            w[j][0] = K::Make(tl, k);
            w[j][1] = K::Make(tl, k + qd);
            w[j][2] = K::Make(th, k);
        }
        for (; bi < blocks && u < u1; ++bi, ++u) {
            const std::int64_t at = 2 * (b + bi * l + ka);
            for (int j = ka == 0 && bi == 0 ? skip / K::kWidth : 0; j * K::kWidth < run; ++j)
                K::Bfly4(src + at + 2 * j * K::kWidth, x + at + 2 * j * K::kWidth, qd, w[j]);
        }
    }
}

void SweepScalar(const double* src, double* x, const Tables& tl, const Tables& th, int b, int len,
                 int l, int run, std::int64_t u0, std::int64_t u1, int skip) {
    Sweep<ScalarKernel>(src, x, tl, th, b, len, l, run, u0, u1, skip);
}

// The last stage (span 2) on [b, b + len).
template <class K> QUAVIO_INLINE void LastStage(double* x, const Tables& t, int b, int len) {
    const typename K::W w = K::Make(t, 0);
    for (double* p = x + 2 * b; p < x + 2 * (b + len); p += 4)
        K::Bfly(p, p + 2, w);
}

#ifdef QUAVIO_X86
void SweepSse2(const double* src, double* x, const Tables& tl, const Tables& th, int b, int len,
               int l, int run, std::int64_t u0, std::int64_t u1, int skip) {
    Sweep<Sse2Kernel>(src, x, tl, th, b, len, l, run, u0, u1, skip);
}
QUAVIO_AVX void SweepAvx(const double* src, double* x, const Tables& tl, const Tables& th, int b,
                         int len, int l, int run, std::int64_t u0, std::int64_t u1, int skip) {
    Sweep<AvxKernel>(src, x, tl, th, b, len, l, run, u0, u1, skip);
}
#elif defined(QUAVIO_NEON)
void SweepNeon(const double* src, double* x, const Tables& tl, const Tables& th, int b, int len,
               int l, int run, std::int64_t u0, std::int64_t u1, int skip) {
    Sweep<NeonKernel>(src, x, tl, th, b, len, l, run, u0, u1, skip);
}
#endif

// Calls body(begin, end) on pieces of [0, count), at least grain long, spread over the pool
// (all on the caller without one).
void Spread(const CPoolShare* pool, std::int64_t count, std::int64_t grain,
            const std::function<void(std::int64_t, std::int64_t)>& body) {
    if (pool)
        pool->RunRanges(count, grain, body);
    else
        body(0, count);
}

struct DifPass {
    const double* in;  // the input: read by the first pass, when that is a long one
    double* x;         // interleaved re, im of the series, in place
    Tables t;          // the engine's tables, for the long spans
    const double* ccs; // the short spans' cosines side by side (span l at l/2), or null
    const double* csn; // their sines
    Kernel kern;       // the butterflies
    int n;             // size
    int m;             // number of stages
    int next;          // next stage whose start is still to be announced
    CFourierFFT* self;
    const CPoolShare* pool; // null: every butterfly on the caller

    // The twiddles of span l.
    Tables Span(int l) const {
        if (ccs && l <= kRegionSpan)
            return {ccs, csn, t.forward, l / 2, 1};
        return {t.cs, t.sn, t.forward, 0, n / l};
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
    // first group of a pass is done butterfly by butterfly when the pass begins a stage. The
    // vector kernels then leave out the rest of their first vector: done here too. Returns
    // how many k of the first block are done (0 when the pass begins no stage).
    int FirstGroup(const double* src, int b, int l, int s, int width) {
        if (s != next)
            return 0;
        const int qd = l / 4;
        const Tables tl = Span(l), th = Span(l / 2);
        double* p = x + 2 * b;
        if (src != x) // the group's elements from the input, before the stage is announced
            for (int q = 0; q < 4; ++q)
                std::memcpy(p + 2 * q * qd, src + 2 * (b + q * qd), 2 * width * sizeof(double));
        Announce(s);
        const TwScalar w0 = ScalarKernel::Make(tl, 0), w2 = ScalarKernel::Make(tl, qd);
        ScalarKernel::Bfly(p, p + 4 * qd, w0);
        ScalarKernel::Bfly(p + 2 * qd, p + 6 * qd, w2);
        Announce(s + 1);
        ScalarKernel::Bfly(p, p + 2 * qd, w0);
        ScalarKernel::Bfly(p + 4 * qd, p + 6 * qd, w0);
        for (int k = 1; k < width; ++k) {
            const TwScalar w[3] = {ScalarKernel::Make(tl, k), ScalarKernel::Make(tl, k + qd),
                                   ScalarKernel::Make(th, k)};
            ScalarKernel::Bfly4(p + 2 * k, p + 2 * k, qd, w);
        }
        return width;
    }

    // Stages s and s + 1 on every block of span l in [b, b + len), in runs of up to runMax
    // twiddles, reading src; announced when `announce`, spread over the pool when `spread`.
    void Radix4(const double* src, int b, int len, int l, int s, int runMax, bool announce,
                bool spread) {
        const int qd = l / 4;
        const int run = qd < runMax ? qd : runMax;
        auto sweep = SweepScalar;
        int width = 1;
#ifdef QUAVIO_X86
        if (kern == Kernel::Avx && qd >= 2) {
            sweep = SweepAvx;
            width = 2;
        } else if (kern != Kernel::Portable) {
            sweep = SweepSse2;
        }
#elif defined(QUAVIO_NEON)
        if (kern == Kernel::Neon)
            sweep = SweepNeon;
#endif
        const int skip = announce ? FirstGroup(src, b, l, s, width) : 0;
        const Tables tl = Span(l), th = Span(l / 2);
        const std::int64_t units = std::int64_t(qd / run) * (len / l);
        Spread(spread ? pool : nullptr, units, 64, [&](std::int64_t u0, std::int64_t u1) {
            sweep(src, x, tl, th, b, len, l, run, u0, u1, u0 == 0 ? skip : 0);
        });
    }
    // The last stage (span 2) on [b, b + len).
    void Radix2Last(int b, int len, bool announce) {
        if (announce)
            Announce(m - 1);
#ifdef QUAVIO_X86
        if (kern != Kernel::Portable)
            return LastStage<Sse2Kernel>(x, t, b, len);
#elif defined(QUAVIO_NEON)
        if (kern == Kernel::Neon)
            return LastStage<NeonKernel>(x, t, b, len);
#endif
        LastStage<ScalarKernel>(x, t, b, len);
    }
    // The stages from s (span l) on [b, b + len), in the L2 cache.
    void Region(int b, int len, int l, int s, bool announce) {
        for (; l >= 4; l /= 4, s += 2)
            Radix4(x, b, len, l, s, kRegionRun, announce, false);
        if (l == 2)
            Radix2Last(b, len, announce);
    }

    // Whole-series passes while the spans are long (beyond a region for a long series, whose
    // short spans then read copies of their twiddles side by side); the
    // remaining short spans region by region, each region staying in the L2 cache. The first
    // long pass reads the input; without one, the caller has copied it.
    static int LongSpan(bool compact) {
        return compact ? kRegionSpan : kLongSpan;
    }
    void Run() {
        const int region = n < kRegionSpan ? n : kRegionSpan;
        int l = n, s = 0;
        for (; l > LongSpan(ccs != nullptr); l /= 4, s += 2)
            Radix4(l == n ? in : x, 0, n, l, s, kTile, true, pool != nullptr);
        if (!pool) {
            for (int r = 0; r < n; r += region)
                Region(r, region, l, s, true);
            return;
        }
        // On several threads the caller goes first down the series' first blocks, one span
        // after the other (announcing the remaining stages); the rest of the first region
        // (the blocks beside those, each from its span on) and the other regions go to the
        // pool.
        std::vector<int> spans;
        for (int lb = l, sb = s; lb >= 2; lb /= 4, sb += 2) {
            spans.push_back(lb);
            if (lb == 2)
                Radix2Last(0, 2, true);
            else
                Radix4(x, 0, lb, lb, sb, kRegionRun, true, false);
        }
        const int regions = n / region;
        const int levels = static_cast<int>(spans.size());
        pool->Run(regions - 1 + levels, [&](std::int64_t i) {
            if (i < regions - 1)
                return Region(static_cast<int>(i + 1) * region, region, l, s, false);
            const int level = static_cast<int>(i) - (regions - 1);
            const int lb = spans[level], end = level == 0 ? region : spans[level - 1];
            if (end > lb)
                Region(lb, end - lb, lb, s + 2 * level, false);
        });
    }
};

// Bit-reversal permutation through 32 x 32 tiles: rows of the tile are contiguous runs of 32
// elements, so every cache line read or written is used whole. Tile pairs are independent:
// the pool takes them in pieces.
void BitReverse(CComplexNum* x, int n, int m, const CPoolShare* pool) {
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
    Spread(pool, std::int64_t(1) << midBits, 16, [&](std::int64_t m0, std::int64_t m1) {
        CComplexNum a[kT * kT], b[kT * kT];
        for (int mid = static_cast<int>(m0); mid < m1; ++mid) {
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
    });
}

} // namespace

CFourierFFT::CFourierFFT() = default;
CFourierFFT::~CFourierFFT() = default;

CFourierFFT::Kernel CFourierFFT::UseKernel(Kernel kernel) {
    int k = static_cast<int>(kernel);
    while (k > 0 && !HasKernel(static_cast<Kernel>(k)))
        --k;
    g_kernel = static_cast<Kernel>(k);
    return g_kernel;
}

CFourierFFT::Kernel CFourierFFT::Widest() {
    return WidestKernel();
}

bool CFourierFFT::UseAvx(bool bUse) {
    return UseKernel(bUse ? Kernel::Avx : Kernel::Sse2) == Kernel::Avx;
}

const CPoolShare* CFourierFFT::PoolFor(std::int64_t count) const {
    return m_pool.Pool() && count >= kSpreadMin ? &m_pool : nullptr;
}

void CFourierFFT::ForRanges(std::int64_t count,
                            const std::function<void(std::int64_t, std::int64_t)>& body) {
    Spread(PoolFor(count), count, kSpreadGrain, body);
}

int CFourierFFT::Create(int count) {
    if (!PoolFor(count))
        return CFourierDFT::Create(count);
    if (!Allocate(count, false))
        return 0;
    ForRanges(count, [&](std::int64_t b, std::int64_t e) {
        const std::size_t bytes = static_cast<std::size_t>(e - b) * sizeof(CComplexNum);
        std::memset(static_cast<void*>(m_bufIn.m_pBuff + b), 0, bytes);
        std::memset(static_cast<void*>(m_bufOut.m_pBuff + b), 0, bytes);
        FillTables(static_cast<int>(b), static_cast<int>(e));
    });
    return 1;
}

int CFourierFFT::Inverse() {
    Transform(0);
    DivideByCount(m_bufOut.m_pBuff);
    return 1;
}

int CFourierFFT::InverseInPlace() {
    TransformInto(m_bufIn.m_pBuff, m_bufIn.m_pBuff, 0);
    DivideByCount(m_bufIn.m_pBuff);
    return 1;
}

void CFourierFFT::DivideByCount(CComplexNum* x) {
    const int n = m_bufIn.m_nCount;
    ForRanges(n, [&](std::int64_t b, std::int64_t e) {
        for (std::int64_t k = b; k < e; ++k)
            x[k] /= n;
    });
}

int CFourierFFT::Transform(int direction) {
    return TransformInto(m_bufIn.m_pBuff, m_bufOut.m_pBuff, direction);
}

int CFourierFFT::TransformInto(const CComplexNum* src, CComplexNum* dst, int direction) {
    const int n = m_bufIn.m_nCount;
    int m = 0;
    const bool power = IsPowerOfTwo(n, m);
    // For long series, the short spans' twiddles are copied side by side (span l at l/2), so
    // that a region reads them from a few cache lines, and regions begin at the L2 size.
    const double* ccs = nullptr;
    const double* csn = nullptr;
    if (power && n >= kCompactMin) {
        m_twiddles.resize(2 * kRegionSpan);
        double* c = m_twiddles.data();
        double* sn = c + kRegionSpan;
        constexpr int top = kRegionSpan / 2;
        for (int k = 0; k < top; ++k) {
            c[top + k] = m_bufCos.m_pBuff[k * (n / kRegionSpan)];
            sn[top + k] = m_bufSin.m_pBuff[k * (n / kRegionSpan)];
        }
        for (int h = top / 2; h >= 1; h /= 2)
            for (int k = 0; k < h; ++k) {
                c[h + k] = c[top + k * (top / h)];
                sn[h + k] = sn[top + k * (top / h)];
            }
        ccs = c;
        csn = sn;
    }
    // The first long pass reads the input itself; else the series is copied first.
    const CPoolShare* pool = PoolFor(n);
    if (dst && dst != src && n > 0 && !(power && n > DifPass::LongSpan(ccs != nullptr)))
        ForRanges(n, [&](std::int64_t b, std::int64_t e) {
            std::memcpy(static_cast<void*>(dst + b), src + b,
                        static_cast<std::size_t>(e - b) * sizeof(CComplexNum));
        });
    if (!power)
        return 0;
    DifPass pass{reinterpret_cast<const double*>(src),
                 reinterpret_cast<double*>(dst),
                 {m_bufCos.m_pBuff, m_bufSin.m_pBuff, direction != 0, 0, 1},
                 ccs,
                 csn,
                 g_kernel,
                 n,
                 m,
                 0,
                 this,
                 pool};
    if (m > 0)
        pass.Run();
    BitReverse(dst, n, m, pool);
    return 1;
}
