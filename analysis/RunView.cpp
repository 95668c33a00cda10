// The run's copies for the result view: the series, the spectrum, the reconstructed series
// and the autocorrelation, each taken when its stage has computed it. Without memory for a
// copy the view goes without it; the run itself is never affected.
#include "FFTRun.h"

#include <new>
#include <utility>

std::shared_ptr<const CViewData> CFFTRun::GetViewData() const {
    std::lock_guard lock(m_viewLock);
    return m_pLastView;
}

void CFFTRun::PrepareViewStorage(int n) {
    const std::size_t half = static_cast<std::size_t>(n) / 2 + 1;
    try {
        // Made zero-filled: that is the pages' first touch.
        m_viewStorage.spectrum.resize(half);
        if (m_run.m_bIFFT)
            m_viewStorage.reconstructed.resize(static_cast<std::size_t>(n));
        if (m_run.m_bZiko)
            m_viewStorage.autocorr.resize(half);
    } catch (const std::bad_alloc&) {
        // The copies then make their own.
    }
}

namespace {
// v, holding count elements of storage made ahead when there is some of that size.
template <class T> void TakeStorage(std::vector<T>& v, std::vector<T>& storage, std::size_t count) {
    if (storage.size() == count)
        v.swap(storage);
    std::vector<T>().swap(storage);
}
} // namespace

void CFFTRun::KeepSeries(std::vector<double> samples, int n) {
    m_pView.reset();
    // Without memory for the copy the view goes without it.
    if (!m_bKeepView || samples.size() < static_cast<std::size_t>(n))
        return;
    try {
        auto view = std::make_shared<CViewData>();
        view->strInput = m_run.m_strInput;
        view->nColumn = m_run.m_nRetu;
        view->dHz = m_run.m_dHz;
        view->nN = n;
        samples.resize(static_cast<std::size_t>(n)); // shrinks: no allocation
        view->series = std::move(samples);
        m_pView = std::move(view);
    } catch (const std::bad_alloc&) {
        m_pView.reset();
    }
}

// The copies are spread over the engine's threads: the storage made ahead is then filled at
// the memory's pace, not one thread's.
void CFFTRun::KeepSpectrum() {
    if (!m_pView)
        return;
    const std::size_t count = static_cast<std::size_t>(m_pView->nN) / 2 + 1;
    try {
        TakeStorage(m_pView->spectrum, m_viewStorage.spectrum, count);
        m_pView->spectrum.resize(count);
        m_fft.CopyOutput(m_pView->spectrum.data(), static_cast<std::int64_t>(count));
    } catch (const std::bad_alloc&) {
        m_pView.reset(); // a view without its spectrum shows nothing
    }
}

void CFFTRun::KeepReconstructed(double dMean) {
    if (!m_pView)
        return;
    try {
        std::vector<double>& x = m_pView->reconstructed;
        TakeStorage(x, m_viewStorage.reconstructed, static_cast<std::size_t>(m_pView->nN));
        x.resize(static_cast<std::size_t>(m_pView->nN));
        m_fft.CopyOutputReal(x.data(), static_cast<std::int64_t>(x.size()), dMean);
        m_pView->bBandCut = m_run.m_dHz != 0.0;
        m_pView->dCutLow = m_run.m_dCutLow;
        m_pView->dCutHigh = m_run.m_dCutHigh;
    } catch (const std::bad_alloc&) {
        m_pView->reconstructed.clear();
    }
}

void CFFTRun::KeepAutoCorrelation() {
    if (!m_pView)
        return;
    const std::size_t count = static_cast<std::size_t>(m_pView->nN) / 2 + 1;
    try {
        TakeStorage(m_pView->autocorr, m_viewStorage.autocorr, count);
        m_pView->autocorr.resize(count);
        m_fft.CopyAutoCorrelation(m_pView->autocorr.data(), static_cast<std::int64_t>(count));
    } catch (const std::bad_alloc&) {
        m_pView->autocorr.clear();
    }
}
