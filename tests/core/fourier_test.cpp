// Transform and spectrum engine: accuracy against a long-double DFT, the conventions, and the
// fast transform bit for bit against a plain transcription of the radix-2 algorithm.
#include "FourierDFT.h"
#include "FourierFFT.h"
#include "FourierFFTPlusHz.h"
#include "PowerOfTwo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace {

// Double precision suffices for the tolerance checks below; ReferenceDft carries its own long
// double value, so its error stays well under what it measures.
const double kPi = 3.14159265358979323846;

// The seed fixes the series within one build. The tests compute what they expect from that same
// series, so no stored numbers depend on the generator.
std::vector<CComplexNum> RandomSeries(int n, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<CComplexNum> v(static_cast<std::size_t>(n));
    for (auto& c : v)
        c = CComplexNum(dist(rng), dist(rng));
    return v;
}

// Create has to come first: it sizes the buffers and clears them, so filling earlier would be
// lost. A failed ASSERT here leaves only this helper; the calling test runs on.
void Load(CFourierDFT& f, const std::vector<CComplexNum>& v) {
    ASSERT_EQ(f.Create(static_cast<int>(v.size())), 1);
    for (std::size_t i = 0; i < v.size(); ++i)
        f.m_bufIn.m_pBuff[i] = v[i];
}

// Independent reference: the DFT sum in long double with its own twiddles.
std::vector<CComplexNum> ReferenceDft(const std::vector<CComplexNum>& x, bool forward) {
    // The long double suffix matters: a double literal would be rounded before the multiplication
    // and bring its error into every angle.
    const long double pi = 3.141592653589793238462643383279502884L;
    const std::size_t n = x.size();
    std::vector<CComplexNum> y(n);
    for (std::size_t k = 0; k < n; ++k) {
        long double re = 0, im = 0;
        for (std::size_t j = 0; j < n; ++j) {
            // The product k * j is reduced modulo n before it becomes an angle, so the angle stays
            // below one turn and keeps its precision. With n = 8, k = 3, j = 5 the product 15
            // becomes 7, that is 7/8 of a turn, which has the same sine and cosine.
            const long double th =
                (forward ? -2 : 2) * pi * static_cast<long double>((k * j) % n) / n;
            const long double c = cosl(th), s = sinl(th);
            re += c * x[j].re - s * x[j].im;
            im += s * x[j].re + c * x[j].im;
        }
        // Only the inverse is divided by n. This is the convention Forward and Inverse are held
        // to, and it makes the inverse of a forward transform give back the series.
        if (!forward) {
            re /= n;
            im /= n;
        }
        y[k] = CComplexNum(static_cast<double>(re), static_cast<double>(im));
    }
    return y;
}

// The error is taken over the whole series, not element by element, so an element that should be
// near zero cannot dominate the result. The buffer got must hold at least want.size() elements,
// and want must not be all zeros, since its sum is the divisor.
double RelativeRmsError(const CComplexNum* got, const std::vector<CComplexNum>& want) {
    double err = 0, ref = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
        const double dr = got[i].re - want[i].re, di = got[i].im - want[i].im;
        err += dr * dr + di * di;
        ref += want[i].Norm();
    }
    return std::sqrt(err / ref);
}

// The radix-2 decimation-in-frequency algorithm written out step by step, block-outer.
void LiteralFft(std::vector<CComplexNum>& out, const double* cs, const double* sn, int direction) {
    // Works in place on out, whose size must be a power of two. The tables cs and sn hold one full
    // turn in n steps, at negative angles as Create fills them.
    const int n = static_cast<int>(out.size());
    int m = 0;
    // Counts the halvings, which gives the number of stages: n = 8 passes through 4, 2, 1 and
    // yields 3. For n = 1 the loop body never runs, so there are no stages and the data stays as
    // it is.
    for (int b = n / 2; b != 0; b /= 2)
        ++m;
    // The table's sines already belong to the forward direction; the inverse flips their sign.
    // Neither direction is scaled here, so Transform, which is compared with this bit for bit,
    // does not divide by n either.
    const double s = direction ? 1.0 : -1.0;
    // The product span * stride stays n, so one table serves all stages. For n = 8, stage 0 (span
    // 8, stride 1) reads entries 0 to 3, stage 1 (span 4, stride 2) reads 0 and 2, and stage 2
    // (span 2, stride 4) reads only 0.
    int span = n, stride = 1;
    for (int stage = 0; stage < m; ++stage) {
        const int half = span / 2;
        for (int b = 0; b + span <= n; b += span)
            for (int k = 0; k < half; ++k) {
                const double u = cs[k * stride];
                const double t = s * sn[k * stride];
                const int p = b + k, q = p + half;
                // Both inputs are copied first, because the sum overwrites out[p] while the
                // difference still needs its old value.
                const CComplexNum a = out[p], c = out[q];
                out[p].re = a.re + c.re;
                out[p].im = a.im + c.im;
                const double dre = a.re - c.re, dim = a.im - c.im;
                // The full product is formed even where the twiddle is 1. With dre = -0.0, t =
                // +0.0 and dim = -1 the result is +0.0, while copying dre would keep -0.0. The
                // order of operations here defines the expected bits, so regrouping it would
                // change the reference.
                out[q].re = u * dre - t * dim;
                out[q].im = t * dre + u * dim;
            }
        stride *= 2;
        span = half;
    }
    // The stages leave the results in bit-reversed order; this puts them in natural order. Here j
    // is i with its bits reversed: for n = 8, i = 1, 2, 3, 4, 5, 6 meets j = 4, 2, 6, 1, 5, 3. The
    // first and last elements are their own reverses and are left out.
    for (int i = 1, j = n / 2; i < n - 1; ++i) {
        // Each pair comes up twice, as (1, 4) and again as (4, 1). Swapping only when i < j keeps
        // the second visit from undoing the first.
        if (i < j)
            std::swap(out[i], out[j]);
        // Adds one to j from the top bit downwards: set bits are cleared until a clear one is
        // found, which is then set. For n = 8, j = 6 loses 4 and 2 and gains 1. The loop ends
        // before h reaches 0, since j has all bits set only at i = n - 1, which the outer loop
        // excludes.
        int h = n / 2;
        while (h <= j) {
            j -= h;
            h /= 2;
        }
        j += h;
    }
}

using Kernel = CFourierFFT::Kernel;

// Each kernel, forced, on one thread and on thread counts that do and do not divide the
// number of blocks, regions and pieces of the threaded passes.
std::string KernelName(Kernel k) {
    // These strings become part of the test names, where GoogleTest accepts only letters, digits
    // and underscores.
    return k == Kernel::Portable ? "Portable"
           : k == Kernel::Sse2   ? "Sse2"
           : k == Kernel::Avx    ? "Avx"
                                 : "Neon";
}

// One run of the kernel tests: the kernel to force and the size of the pool lent to the engine.
struct KernelCase {
    Kernel kernel;
    int threads;
};

class FourierKernels : public ::testing::TestWithParam<KernelCase> {
protected:
    void SetUp() override {
        // UseKernel returns the kernel it really selected. A different one means the requested
        // kernel cannot run here, and testing the substitute under the wrong name would prove
        // nothing, so the case is skipped.
        if (CFourierFFT::UseKernel(GetParam().kernel) != GetParam().kernel)
            GTEST_SKIP() << "this CPU lacks the kernel";
    }
    // The kernel is chosen for the class, not for one engine, so it would carry over into later
    // tests. GoogleTest calls TearDown after a skip in SetUp too, which undoes the substitute
    // selected there.
    void TearDown() override { CFourierFFT::UseKernel(CFourierFFT::Widest()); }
    int Threads() const { return GetParam().threads; }
};

// The list names kernels of different processors; those the running CPU lacks are skipped in SetUp
// rather than removed at compile time.
INSTANTIATE_TEST_SUITE_P(Width, FourierKernels,
                         ::testing::Values(KernelCase{Kernel::Portable, 1},
                                           KernelCase{Kernel::Sse2, 1}, KernelCase{Kernel::Avx, 1},
                                           KernelCase{Kernel::Portable, 3},
                                           KernelCase{Kernel::Sse2, 2}, KernelCase{Kernel::Avx, 4},
                                           KernelCase{Kernel::Avx, 5}, KernelCase{Kernel::Avx, 7},
                                           KernelCase{Kernel::Neon, 1}, KernelCase{Kernel::Neon, 2},
                                           KernelCase{Kernel::Neon, 8}),
                         [](const ::testing::TestParamInfo<KernelCase>& info) {
                             // Gives names such as Avx4Threads. They have to be unique within the
                             // suite, so a kernel may be listed repeatedly only with different
                             // thread counts.
                             return KernelName(info.param.kernel) +
                                    std::to_string(info.param.threads) + "Threads";
                         });

TEST(FourierFFT, AKernelTheCpuLacksGivesTheNearestBelowThatItHas) {
    const Kernel widest = CFourierFFT::Widest();
    for (Kernel k : {Kernel::Portable, Kernel::Sse2, Kernel::Avx, Kernel::Neon}) {
        const Kernel got = CFourierFFT::UseKernel(k);
        // The comparison relies on the enumerators being declared in ascending order of
        // preference; a new kernel has to be placed accordingly.
        EXPECT_LE(static_cast<int>(got), static_cast<int>(k)) << KernelName(k);
        EXPECT_EQ(CFourierFFT::UseKernel(got), got) << KernelName(k); // one it has
        if (k == widest) {
            EXPECT_EQ(got, widest);
        }
    }
    // This test has no fixture to restore the selection, and the loop leaves the last kernel tried
    // in force, so the widest is put back here for the tests that follow.
    EXPECT_EQ(CFourierFFT::UseKernel(widest), widest);
}

// The engine's Transform against the literal algorithm on the same tables, both directions.
void ExpectLiteralBits(CFourierFFT& fft, const std::vector<CComplexNum>& x) {
    const std::size_t bytes = sizeof(CComplexNum) * x.size();
    for (int direction : {1, 0}) {
        // Each direction starts from a freshly created engine state, so nothing of the forward run
        // can help or harm the inverse one.
        Load(fft, x);
        ASSERT_EQ(fft.Transform(direction), 1);
        auto want = x;
        // The reference reads the engine's own twiddle tables, so a mismatch points to the
        // butterflies or the reordering, not to how the tables were computed.
        LiteralFft(want, fft.m_bufCos.m_pBuff, fft.m_bufSin.m_pBuff, direction);
        // Comparing bytes is stricter than ==, which takes -0.0 and 0.0 as equal.
        EXPECT_EQ(std::memcmp(fft.m_bufOut.m_pBuff, want.data(), bytes), 0)
            << "N = " << x.size() << ", direction " << direction;
    }
}

TEST_P(FourierKernels, BitForBitEqualToTheLiteralAlgorithm) {
    // The pool is declared before the engine it is lent to, so it is destroyed after it. Keep that
    // order here and in the other tests.
    CWorkerPool pool(Threads());
    CFourierFFT fft;
    fft.SetPool(pool);
    // Every size to 2^21 (from 2^19 on, the regions read copies of their twiddles).
    for (int m = 0; m <= 21; ++m)
        ExpectLiteralBits(fft, RandomSeries(1 << m, 1000u + static_cast<unsigned>(m)));
}

TEST_P(FourierKernels, BitForBitWithSignedZerosAndLargeValues) {
    // Exact zeros of both signs, where a shortcut for trivial twiddles would show.
    CWorkerPool pool(Threads());
    CFourierFFT fft;
    fft.SetPool(pool);
    for (int n : {2, 4, 8, 512, 4096, 1 << 16, 1 << 17, 1 << 18}) {
        std::vector<CComplexNum> x(static_cast<std::size_t>(n));
        std::mt19937 rng(7);
        // Equal picks cancel to exact zeros, and -1e-300 vanishes when added to 3.5. The large
        // value leaves headroom: 2^18 terms of 1e300 add up to about 2.6e305, still below the
        // double limit of about 1.8e308, so no infinities blur the comparison.
        const double pick[] = {0.0, -0.0, 1e300, -1e-300, 3.5};
        for (auto& c : x)
            c = CComplexNum(pick[rng() % 5], pick[rng() % 5]);
        ExpectLiteralBits(fft, x);
    }
}

// The autocorrelation's inverse transform runs in the input's place: it must give the bits
// the inverse into the output gives, at every size, kernel and thread count.
class InPlaceFFT : public CFourierFFT {
public:
    using CFourierFFT::InverseInPlace;
};

TEST_P(FourierKernels, InverseInPlaceGivesTheInverseBits) {
    CWorkerPool pool(Threads());
    InPlaceFFT fft;
    fft.SetPool(pool);
    // Every small size, and the long ones where the passes change (whole-series passes, and
    // from 2^19 on the regions' copied twiddles).
    for (int m : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 16, 19}) {
        const int n = 1 << m;
        Load(fft, RandomSeries(n, 500u + static_cast<unsigned>(m)));
        // Inverse has to run first: it leaves the input intact, and InverseInPlace then starts
        // from that same input and overwrites it.
        ASSERT_EQ(fft.Inverse(), 1);
        const std::vector<CComplexNum> out(fft.m_bufOut.m_pBuff, fft.m_bufOut.m_pBuff + n);
        ASSERT_EQ(fft.InverseInPlace(), 1);
        EXPECT_EQ(std::memcmp(out.data(), fft.m_bufIn.m_pBuff, sizeof(CComplexNum) * n), 0)
            << "N = " << n;
        // The output buffer still holds the earlier inverse, so comparing it again shows that the
        // in-place run did not use it as scratch space.
        EXPECT_EQ(std::memcmp(out.data(), fft.m_bufOut.m_pBuff, sizeof(CComplexNum) * n), 0)
            << "N = " << n << ": the output changed";
    }
}

// Relative RMS error of both directions against the long-double sum, for each size.
void ExpectAccurate(CFourierDFT& f, std::initializer_list<int> sizes, double bound) {
    // The reference costs n * n sine and cosine pairs, about 4.2 million for n = 2048 in each
    // direction, which is why these sizes stay small while the bit tests go much further.
    for (int n : sizes) {
        const auto x = RandomSeries(n, static_cast<unsigned>(n));
        for (bool forward : {true, false}) {
            Load(f, x);
            ASSERT_EQ(forward ? f.Forward() : f.Inverse(), 1);
            EXPECT_LT(RelativeRmsError(f.m_bufOut.m_pBuff, ReferenceDft(x, forward)), bound)
                << "N = " << n << (forward ? " forward" : " inverse");
        }
    }
}

TEST(FourierFFT, AccurateAgainstLongDoubleDft) {
    CFourierFFT fft;
    // Only powers of two are listed, because the fast transform returns 0 for other sizes and the
    // ASSERT on its result would fail.
    ExpectAccurate(fft, {1, 2, 4, 8, 16, 64, 256, 1024, 2048}, 1e-14);
}

TEST(FourierDFT, AccurateAgainstLongDoubleDftForAnySize) {
    CFourierDFT dft;
    // The direct sum takes any size, so primes such as 257 are included. Its bound is ten times
    // wider than that of the fast transform.
    ExpectAccurate(dft, {1, 2, 3, 5, 6, 7, 12, 100, 257}, 1e-13);
}

TEST(FourierFFT, AgreesWithTheDirectSumOnTheSameObject) {
    CFourierFFT fft;
    const auto x = RandomSeries(8, 3);
    for (int direction : {1, 0}) {
        Load(fft, x);
        fft.DFT(direction, 8);
        // Copied because Transform writes its result into the same output buffer. Both calls leave
        // out the division by n for direction 0, so they can be compared directly.
        const std::vector<CComplexNum> direct(fft.m_bufOut.m_pBuff, fft.m_bufOut.m_pBuff + 8);
        fft.Transform(direction);
        for (int k = 0; k < 8; ++k) {
            EXPECT_NEAR(fft.m_bufOut.m_pBuff[k].re, direct[k].re, 1e-14);
            EXPECT_NEAR(fft.m_bufOut.m_pBuff[k].im, direct[k].im, 1e-14);
        }
    }
}

TEST(FourierFFT, SizeOneAndTwo) {
    CFourierFFT fft;
    // With one element both directions must return the value itself, exactly. Inverse is called
    // without loading again, which relies on Forward leaving the input alone.
    Load(fft, {CComplexNum(2.5, -1.0)});
    EXPECT_EQ(fft.Forward(), 1);
    EXPECT_EQ(fft.m_bufOut.m_pBuff[0].re, 2.5);
    EXPECT_EQ(fft.m_bufOut.m_pBuff[0].im, -1.0);
    EXPECT_EQ(fft.Inverse(), 1);
    EXPECT_EQ(fft.m_bufOut.m_pBuff[0].re, 2.5);
    EXPECT_EQ(fft.m_bufOut.m_pBuff[0].im, -1.0);

    // Worked by hand: bin 0 is the sum (3 + 1, 1 + 4) = (4, 5) and bin 1 the difference (3 - 1, 1
    // - 4) = (2, -3).
    Load(fft, {CComplexNum(3, 1), CComplexNum(1, 4)});
    EXPECT_EQ(fft.Forward(), 1);
    EXPECT_DOUBLE_EQ(fft.m_bufOut.m_pBuff[0].re, 4);
    EXPECT_DOUBLE_EQ(fft.m_bufOut.m_pBuff[0].im, 5);
    EXPECT_DOUBLE_EQ(fft.m_bufOut.m_pBuff[1].re, 2);
    EXPECT_DOUBLE_EQ(fft.m_bufOut.m_pBuff[1].im, -3);
}

struct SignalCase {
    const char* name;
    int n;
    int kind; // 0 impulse, 1 complex exponential, 2 cosine
};

class FourierSignals : public ::testing::TestWithParam<SignalCase> {};

TEST_P(FourierSignals, ForwardGivesTheKnownSpectrum) {
    const SignalCase c = GetParam();
    // The direct sum and the fast transform are held to the same analytic spectrum, so an error
    // common to both would still show.
    for (int useDft : {0, 1}) {
        CFourierFFT fft;
        ASSERT_EQ(fft.Create(c.n), 1);
        std::vector<CComplexNum> want(static_cast<std::size_t>(c.n));
        for (int j = 0; j < c.n; ++j) {
            const double th = 2 * kPi * j / c.n;
            auto& x = fft.m_bufIn.m_pBuff[j];
            if (c.kind == 0)
                x = CComplexNum(j == 0 ? 1 : 0, 0);
            else if (c.kind == 1)
                x = CComplexNum(std::cos(th), std::sin(th));
            else
                x = CComplexNum(std::cos(th), 0);
        }
        // An impulse at 0 gives 1 in every bin. The exponential turns at positive angles, so with
        // the forward sign all of n lands in bin 1; the opposite sign would put it in bin n - 1. A
        // cosine is half of each, for n = 8 a 4 in bins 1 and 7.
        for (int k = 0; k < c.n; ++k)
            want[k] = c.kind == 0   ? CComplexNum(1, 0)
                      : c.kind == 1 ? CComplexNum(k == 1 ? c.n : 0, 0)
                                    : CComplexNum(k == 1 || k == c.n - 1 ? c.n / 2.0 : 0, 0);
        ASSERT_EQ(useDft ? fft.DFT(1, c.n) : fft.Forward(), 1);
        for (int k = 0; k < c.n; ++k) {
            EXPECT_NEAR(fft.m_bufOut.m_pBuff[k].re, want[k].re, 1e-9) << c.name << " bin " << k;
            EXPECT_NEAR(fft.m_bufOut.m_pBuff[k].im, want[k].im, 1e-9) << c.name << " bin " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FourierSignals,
    ::testing::Values(SignalCase{"impulse", 16, 0}, SignalCase{"impulse", 1024, 0},
                      SignalCase{"exponential", 16, 1}, SignalCase{"exponential", 4096, 1},
                      SignalCase{"cosine", 8, 2}, SignalCase{"cosine", 2048, 2}),
    [](const ::testing::TestParamInfo<SignalCase>& info) {
        // The size is appended because each signal name occurs twice, and equal test names are
        // rejected.
        return std::string(info.param.name) + std::to_string(info.param.n);
    });

TEST(FourierFFT, InverseOfForwardRestoresTheSeries) {
    CFourierFFT fft;
    const auto x = RandomSeries(1024, 11);
    Load(fft, x);
    fft.Forward();
    // Inverse reads the input buffer, so the spectrum has to be moved there first.
    std::memcpy(fft.m_bufIn.m_pBuff, fft.m_bufOut.m_pBuff, sizeof(CComplexNum) * 1024);
    EXPECT_EQ(fft.Inverse(), 1);
    for (int j = 0; j < 1024; ++j) {
        EXPECT_NEAR(fft.m_bufOut.m_pBuff[j].re, x[j].re, 1e-14);
        EXPECT_NEAR(fft.m_bufOut.m_pBuff[j].im, x[j].im, 1e-14);
    }
}

TEST(FourierFFT, NonPowerOfTwoLeavesACopy) {
    const auto x = RandomSeries(6, 5);
    CFourierFFT fft;
    Load(fft, x);
    // For 6 elements Forward reports 0 and passes the input through unchanged, so a caller that
    // ignores the return value gets the series, not a spectrum.
    EXPECT_EQ(fft.Forward(), 0);
    EXPECT_EQ(std::memcmp(fft.m_bufOut.m_pBuff, x.data(), sizeof(CComplexNum) * 6), 0);

    CFourierDFT dft;
    Load(dft, x);
    EXPECT_EQ(dft.Forward(), 1);
    EXPECT_LT(RelativeRmsError(dft.m_bufOut.m_pBuff, ReferenceDft(x, true)), 1e-14);
}

TEST(FourierDFT, CreateSizesAndClears) {
    CFourierFFT fft;
    EXPECT_EQ(fft.Create(0), 0);
    ASSERT_EQ(fft.Create(16), 1);
    // Both buffers are filled at the larger size, so that the smaller Create below cannot pass by
    // reusing memory that happens to be zero.
    for (int j = 0; j < 16; ++j)
        fft.m_bufIn.m_pBuff[j] = fft.m_bufOut.m_pBuff[j] = CComplexNum(j, -j);
    ASSERT_EQ(fft.Create(8), 1);
    for (auto* b : {&fft.m_bufIn, &fft.m_bufOut})
        ASSERT_EQ(b->m_nCount, 8);
    EXPECT_EQ(fft.m_bufCos.m_nCount, 8);
    EXPECT_EQ(fft.m_bufSin.m_nCount, 8);
    for (int j = 0; j < 8; ++j) {
        EXPECT_EQ(fft.m_bufIn.m_pBuff[j].Norm(), 0.0);
        EXPECT_EQ(fft.m_bufOut.m_pBuff[j].Norm(), 0.0);
        // Fixes the table convention, negative angles over one full turn, on which LiteralFft and
        // the engine's direction sign depend.
        EXPECT_NEAR(fft.m_bufCos.m_pBuff[j], std::cos(-2 * kPi * j / 8), 1e-15);
        EXPECT_NEAR(fft.m_bufSin.m_pBuff[j], std::sin(-2 * kPi * j / 8), 1e-15);
    }
    EXPECT_EQ(fft.Free(), 1);
    EXPECT_EQ(fft.m_bufIn.m_pBuff, nullptr);
    EXPECT_EQ(fft.m_bufSin.m_nCount, 0);
}

class CountingFFT : public CFourierFFT {
public:
    std::vector<std::pair<int, int>> calls;
    std::vector<CComplexNum> seen; // the stage's first butterfly pair when it is announced
    void OnProgress(int total, int current) override {
        calls.emplace_back(total, current);
        // The first butterfly of stage s pairs element 0 with N >> (s + 1): for N = 8 these are 4,
        // 2 and 1. The guard matters for the direct sum, which reports once per bin: with 5 bins
        // the shift gives 2, 1, then 0, and from there on nothing is recorded.
        if (m_bufOut.m_nCount > 1 && (m_bufOut.m_nCount >> (current + 1)) > 0) {
            seen.push_back(m_bufOut.m_pBuff[0]);
            seen.push_back(m_bufOut.m_pBuff[m_bufOut.m_nCount >> (current + 1)]);
        }
    }
};

// The literal algorithm's elements 0 and N / 2^(s+1) just before stage s.
std::vector<CComplexNum> LiteralFirstPairs(const std::vector<CComplexNum>& x, const double* cs,
                                           const double* sn) {
    // Repeats the forward stages without the final reordering, which comes after the last
    // announcement. Two elements are recorded per stage before its butterflies run, so n = 8 gives
    // six entries and n = 1 none.
    std::vector<CComplexNum> out = x, seen;
    const int n = static_cast<int>(x.size());
    int span = n, stride = 1;
    while (span > 1) {
        const int half = span / 2;
        seen.push_back(out[0]);
        seen.push_back(out[half]);
        for (int b = 0; b + span <= n; b += span)
            for (int k = 0; k < half; ++k) {
                const double u = cs[k * stride], t = sn[k * stride];
                const int p = b + k, q = p + half;
                const CComplexNum a = out[p], c = out[q];
                out[p] = CComplexNum(a.re + c.re, a.im + c.im);
                const double dre = a.re - c.re, dim = a.im - c.im;
                out[q] = CComplexNum(u * dre - t * dim, t * dre + u * dim);
            }
        stride *= 2;
        span = half;
    }
    return seen;
}

TEST_P(FourierKernels, ProgressOncePerStageInOrder) {
    for (int m : {0, 1, 2, 3, 10, 13, 16, 17, 20}) {
        CWorkerPool pool(Threads());
        CountingFFT fft;
        fft.SetPool(pool);
        const auto x = RandomSeries(1 << m, 99);
        Load(fft, x);
        fft.Forward();
        // One call per stage and none for N = 1. With several threads the calls must still come
        // once and in order, not once per thread.
        ASSERT_EQ(static_cast<int>(fft.calls.size()), m);
        for (int s = 0; s < m; ++s)
            EXPECT_EQ(fft.calls[s], std::make_pair(m, s));
        // Announced just before the stage's first butterfly: stage s - 1 done there, s not.
        const auto want = LiteralFirstPairs(x, fft.m_bufCos.m_pBuff, fft.m_bufSin.m_pBuff);
        ASSERT_EQ(fft.seen.size(), want.size());
        if (!want.empty()) {
            // Elements that already carry results of stage s, or still lack those of stage s - 1,
            // would differ from the literal values. So threads must not run past an announcement
            // at these two elements.
            EXPECT_EQ(std::memcmp(fft.seen.data(), want.data(), sizeof(CComplexNum) * want.size()),
                      0)
                << "N = " << (1 << m);
        }
    }
    // The direct sum has no stages and reports per output bin instead: five calls for five bins,
    // the last one being (5, 4).
    CountingFFT dft;
    ASSERT_EQ(dft.Create(5), 1);
    dft.DFT(1, 5);
    ASSERT_EQ(dft.calls.size(), 5u);
    EXPECT_EQ(dft.calls[4], std::make_pair(5, 4));
}

TEST(PowerOfTwo, SizeRule) {
    struct Case {
        int n, exponent;
        bool power;
    };
    // The exponent is the base-2 logarithm rounded down, so 6 gives 2 and 1025 gives 10. Zero
    // gives 0, and -4 gives 2 although it is no power of two.
    for (const Case c : {Case{-4, 2, false},
                         {0, 0, false},
                         {1, 0, true},
                         {2, 1, true},
                         {3, 1, false},
                         {6, 2, false},
                         {1024, 10, true},
                         {1025, 10, false},
                         {1 << 30, 30, true},
                         {0x7FFFFFFF, 30, false}}) {
        // Starts at a value no case expects, so the check also proves that the exponent is written
        // when the function returns false.
        int e = -1;
        EXPECT_EQ(IsPowerOfTwo(c.n, e), c.power) << c.n;
        EXPECT_EQ(e, c.exponent) << c.n;
    }
    EXPECT_EQ(PowerOfTwo(0), 1);
    EXPECT_EQ(PowerOfTwo(20), 1 << 20);
    EXPECT_EQ(PowerOfTwo(30), 1 << 30);
}

// --- spectrum engine ---

TEST(FourierFFTPlusHz, RemoveMean) {
    CFourierFFTPlusHz f;
    ASSERT_EQ(f.Create(4), 1);
    for (int j = 0; j < 4; ++j)
        f.m_bufIn.m_pBuff[j] = CComplexNum(j + 1, 7);
    // The mean of 1, 2, 3, 4 is 2.5. Only re is centred; im keeps its 7. All the values are exact
    // in binary, so they are compared without a tolerance.
    EXPECT_EQ(f.RemoveMean(), 2.5);
    const double want[] = {-1.5, -0.5, 0.5, 1.5};
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(f.m_bufIn.m_pBuff[j].re, want[j]);
        EXPECT_EQ(f.m_bufIn.m_pBuff[j].im, 7);
    }
}

TEST(FourierFFTPlusHz, ForwardHzTables) {
    CFourierFFTPlusHz f;
    ASSERT_EQ(f.Create(8), 1);
    for (int j = 0; j < 8; ++j)
        f.m_bufIn.m_pBuff[j] = CComplexNum(std::cos(2 * kPi * j / 8) + 0.25 * j, 0);
    EXPECT_EQ(f.ForwardHz(1000), 1);
    for (int k = 0; k < 8; ++k) {
        // The bin spacing is the argument divided by the size, 1000 / 8 = 125. The upper half is
        // not folded to negative frequencies: bin 7 reads 875.
        EXPECT_EQ(f.m_bufHz.m_pBuff[k], 125.0 * k);
        EXPECT_EQ(f.m_bufPower.m_pBuff[k], f.m_bufOut.m_pBuff[k].Norm());
    }
}

TEST(FourierFFTPlusHz, BandCut) {
    struct Case {
        double low, high;
        const char* kept; // one flag per bin 0..7
    };
    const double nan = std::nan("");
    // Bins k and 8 - k are judged together by the lower frequency, so 200..300 keeps bin 2 at 250
    // and its mirror 6. Bin 0 stays in every case. For 600..1000 only bin 0 is left, as the lower
    // frequencies end at 500. Both limits are inclusive, and NaN limits cut nothing.
    for (const Case c : {Case{200, 300, "10100010"},
                         {250, 250, "10100010"},
                         {0, 500, "11111111"},
                         {600, 1000, "10000000"},
                         {nan, nan, "11111111"},
                         {125, 125, "11000001"}}) {
        CFourierFFTPlusHz f;
        ASSERT_EQ(f.Create(8), 1);
        // An impulse away from 0 has magnitude 1 in every bin, so a zero found afterwards can only
        // come from the cut.
        for (int j = 0; j < 8; ++j)
            f.m_bufIn.m_pBuff[j] = CComplexNum(j == 1 ? 1 : 0, 0); // every bin non-zero
        f.ForwardHz(1000);
        f.BandCut(c.low, c.high);
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(f.m_bufOut.m_pBuff[k].Norm() != 0, c.kept[k] == '1')
                << c.low << ".." << c.high << " bin " << k;
    }
}

TEST(FourierFFTPlusHz, BandCutKeepsARealSeriesReal) {
    CFourierFFTPlusHz f;
    ASSERT_EQ(f.Create(256), 1);
    std::mt19937 rng(3);
    for (int j = 0; j < 256; ++j)
        f.m_bufIn.m_pBuff[j] = CComplexNum(static_cast<double>(rng() % 1000) / 100, 0);
    f.ForwardHz(100);
    // A real series needs each bin and its mirror to stay conjugate. Cutting one without the other
    // would leave an imaginary part in the inverse, which the loop below would catch.
    f.BandCut(5, 20);
    std::memcpy(f.m_bufIn.m_pBuff, f.m_bufOut.m_pBuff, sizeof(CComplexNum) * 256);
    f.Inverse();
    for (int j = 0; j < 256; ++j)
        EXPECT_NEAR(f.m_bufOut.m_pBuff[j].im, 0, 1e-13);
}

TEST(FourierFFTPlusHz, AutoCorrelationOfATone) {
    const int n = 16;
    CFourierFFTPlusHz f;
    ASSERT_EQ(f.Create(n), 1);
    for (int j = 0; j < n; ++j)
        f.m_bufIn.m_pBuff[j] = CComplexNum(std::cos(2 * kPi * j * 2 / n), 0);
    f.ForwardHz(1);
    // AutoCorrelation takes the spectrum from the input buffer and uses that buffer for its
    // inverse, so the spectrum has to be copied there first and is gone afterwards.
    std::memcpy(f.m_bufIn.m_pBuff, f.m_bufOut.m_pBuff, sizeof(CComplexNum) * n);
    // The output series stays as it was: a table may still be reading it.
    const std::vector<CComplexNum> out(f.m_bufOut.m_pBuff, f.m_bufOut.m_pBuff + n);
    EXPECT_EQ(f.AutoCorrelation(), 1);
    EXPECT_EQ(std::memcmp(out.data(), f.m_bufOut.m_pBuff, sizeof(CComplexNum) * n), 0);
    // The result is scaled to exactly 1 at lag 0. The tone has two periods in 16 samples, so lag 4
    // is half a period and gives -1.
    EXPECT_EQ(f.m_bufAutoCorr.m_pBuff[0], 1.0);
    for (int j = 0; j < n; ++j)
        EXPECT_NEAR(f.m_bufAutoCorr.m_pBuff[j], std::cos(2 * kPi * j * 2 / n), 1e-12) << j;
}

TEST(FourierFFTPlusHz, AutoCorrelationOfZerosIsNaN) {
    CFourierFFTPlusHz f;
    ASSERT_EQ(f.Create(8), 1);
    // Create leaves the input at zero, so there is no power to scale by. The call still returns 1;
    // callers have to recognise the case by the NaN values.
    EXPECT_EQ(f.AutoCorrelation(), 1);
    for (int j = 0; j < 8; ++j)
        EXPECT_TRUE(std::isnan(f.m_bufAutoCorr.m_pBuff[j]));
}

// Every table of a run (the twiddles, spectrum, bins, powers, band-cut spectrum and
// autocorrelation) after the same steps, for comparing engines byte for byte.
std::vector<std::vector<char>> RunTables(CFourierFFTPlusHz& f, const std::vector<CComplexNum>& x) {
    std::vector<std::vector<char>> tables;
    // Copies the bytes at once, because later steps overwrite the same buffers. The order of these
    // calls sets the table number shown in a failure: 0 and 1 are the twiddles, 3 the mean, 5 the
    // spectrum, 8 the band-cut spectrum and 12 the autocorrelation.
    auto keep = [&](const void* p, std::size_t bytes) {
        tables.emplace_back(static_cast<const char*>(p), static_cast<const char*>(p) + bytes);
    };
    const int n = static_cast<int>(x.size());
    const std::size_t cbytes = sizeof(CComplexNum) * x.size(), dbytes = sizeof(double) * x.size();
    EXPECT_EQ(f.Create(n), 1);
    keep(f.m_bufCos.m_pBuff, dbytes);
    keep(f.m_bufSin.m_pBuff, dbytes);
    keep(f.m_bufAutoCorr.m_pBuff, dbytes); // cleared by Create
    std::memcpy(f.m_bufIn.m_pBuff, x.data(), cbytes);
    const double mean = f.RemoveMean();
    keep(&mean, sizeof mean);
    keep(f.m_bufIn.m_pBuff, cbytes);
    // The results of this and the later steps are not checked, as the sequence is also run on
    // sizes that are no power of two.
    f.ForwardHz(1000.0);
    keep(f.m_bufOut.m_pBuff, cbytes);
    keep(f.m_bufHz.m_pBuff, dbytes);
    keep(f.m_bufPower.m_pBuff, dbytes);
    f.BandCut(3.0, 310.0);
    keep(f.m_bufOut.m_pBuff, cbytes);
    std::memcpy(f.m_bufIn.m_pBuff, f.m_bufOut.m_pBuff, cbytes);
    f.Inverse();
    keep(f.m_bufOut.m_pBuff, cbytes);
    // Runs on the band-cut spectrum, which Inverse left in the input buffer. The input is kept
    // afterwards as well, since the in-place inverse changes it.
    f.AutoCorrelation();
    keep(f.m_bufIn.m_pBuff, cbytes);
    keep(f.m_bufOut.m_pBuff, cbytes);
    keep(f.m_bufAutoCorr.m_pBuff, dbytes);
    return tables;
}

TEST(FourierFFTPlusHz, ThreadedRunGivesTheSameBits) {
    // Sizes below and above the threads' threshold, a power of two that is not a power of
    // four, and a size that is no power of two (where only the element loops run).
    for (int n : {1 << 12, 1 << 16, 1 << 17, 1 << 18, 1 << 19, 3 << 15, 3 << 17}) {
        auto x = RandomSeries(n, static_cast<unsigned>(n) + 5u);
        x[static_cast<std::size_t>(n) / 3].re = -0.0;
        // No pool is lent to this engine; its tables are the reference for every thread count.
        CFourierFFTPlusHz single;
        const auto want = RunTables(single, x);
        for (int threads : {2, 3, 8}) {
            CWorkerPool pool(threads);
            CFourierFFTPlusHz f;
            f.SetPool(pool);
            EXPECT_EQ(f.Threads(), threads);
            const auto got = RunTables(f, x);
            // Checked first, because the loop indexes got by the size of want.
            ASSERT_EQ(got.size(), want.size());
            for (std::size_t i = 0; i < want.size(); ++i)
                EXPECT_TRUE(got[i] == want[i])
                    << "N = " << n << ", " << threads << " threads, table " << i;
        }
    }
}

TEST(FourierFFTPlusHz, ThreadCountChangesBetweenRuns) {
    // One engine, re-created and lent other pools: its threads follow the pool, the bits do
    // not.
    const auto x = RandomSeries(1 << 18, 77); // a size the threads take
    CFourierFFTPlusHz single;
    const auto want = RunTables(single, x);
    CFourierFFTPlusHz f;
    for (int threads : {4, 1, 0, 6, 6}) {
        // Each pool ends with its round while the engine lives on, so SetPool has to come before
        // the engine's next use.
        CWorkerPool pool(threads);
        f.SetPool(pool);
        // A pool made for 0 threads counts as one, the calling thread's own work. The repeated 6
        // covers a change of pool without a change of count.
        EXPECT_EQ(f.Threads(), threads < 1 ? 1 : threads);
        EXPECT_TRUE(RunTables(f, x) == want) << threads << " threads";
    }
}

TEST(FourierFFTPlusHz, CreateAndFreeCoverEveryTable) {
    CFourierFFTPlusHz f;
    EXPECT_EQ(f.Create(0), 0);
    ASSERT_EQ(f.Create(32), 1);
    for (auto* b : {&f.m_bufHz, &f.m_bufPower, &f.m_bufAutoCorr}) {
        ASSERT_EQ(b->m_nCount, 32);
        for (int j = 0; j < 32; ++j)
            EXPECT_EQ(b->m_pBuff[j], 0.0);
    }
    EXPECT_EQ(f.Free(), 1);
    for (auto* b : {&f.m_bufHz, &f.m_bufPower, &f.m_bufAutoCorr}) {
        EXPECT_EQ(b->m_pBuff, nullptr);
        EXPECT_EQ(b->m_nCount, 0);
    }
    // Free on the spectrum engine must also release the buffers of the transform it is built on,
    // not just the three tables it adds.
    EXPECT_EQ(f.m_bufIn.m_nCount, 0);
}

} // namespace
