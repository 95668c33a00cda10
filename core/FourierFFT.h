// The in-place radix-2 decimation-in-frequency (Sande-Tukey) fast Fourier transform of a
// series whose length is a power of two, on one thread or several.
#pragma once

#include "FourierDFT.h"
#include "WorkerPool.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CFourierFFT : public CFourierDFT {
public:
    CFourierFFT();
    ~CFourierFFT() override;

    // As the direct transform's, with the series cleared and the tables built by the threads.
    int Create(int count) override;
    // As the direct transform's, with the scaling spread over the threads.
    int Inverse() override;
    // Copies m_bufIn into m_bufOut and transforms it there; 0 when N is not a power of two
    // (m_bufOut then holds the plain copy), else 1.
    int Transform(int direction) override;

    // The threads for the transform and the engine's element loops, the caller's included: a
    // share of a pool the engine borrows. Every count gives the same bits; one thread, the
    // default, runs all on the caller. OnProgress stays on the caller.
    void SetPool(const CPoolShare& pool) { m_pool = pool; }
    int Threads() const { return m_pool.Threads(); }

    // The butterflies: plain C++, SSE2 / AVX vectors on x86-64 or NEON vectors on aarch64; all
    // give the same bits.
    enum class Kernel { Portable, Sse2, Avx, Neon };
    // Chooses a kernel for every transform; one the CPU lacks gives the nearest below it in
    // this order that it has. Returns the kernel in use. By default the widest the CPU has.
    static Kernel UseKernel(Kernel kernel);
    // The widest kernel the CPU has: the one in use by default.
    static Kernel Widest();
    // Avx when bUse (and the CPU has it), else the next below; whether Avx is in use.
    static bool UseAvx(bool bUse);

protected:
    // The inverse transform of m_bufIn in place, scaled by 1/N, m_bufOut untouched: the bits
    // Inverse leaves in m_bufOut.
    int InverseInPlace();
    // Calls body(begin, end) on pieces of [0, count) spread over the threads; on the caller
    // alone, as one piece, when single-threaded or the count is small.
    void ForRanges(std::int64_t count, const std::function<void(std::int64_t, std::int64_t)>& body);
    // The share of the pool for a series of count elements; null when the work stays on the
    // caller.
    const CPoolShare* PoolFor(std::int64_t count) const;

private:
    // The transform of src into dst, which may be src itself.
    int TransformInto(const CComplexNum* src, CComplexNum* dst, int direction);
    // x[k] /= N for the N elements of a series: the inverse transform's scaling.
    void DivideByCount(CComplexNum* x);

    CPoolShare m_pool;
    std::vector<double> m_twiddles; // the short spans' twiddles side by side, for long series
};
