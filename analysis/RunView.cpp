// The run's copies for the result view: the series, the spectrum, the reconstructed series
// and the autocorrelation, each taken when its stage has computed it. Without memory for a
// copy the view goes without it; the run itself is never affected.
#include "FFTRun.h"

#include <new>

std::shared_ptr<const CViewData> CFFTRun::GetViewData() const {
    std::lock_guard lock(m_viewLock);
    return m_pLastView;
}

void CFFTRun::KeepSeries(const double* samples, int n) {
    m_pView.reset();
    if (!m_bKeepView)
        return;
    try {
        auto view = std::make_shared<CViewData>();
        view->strInput = m_run.m_strInput;
        view->nColumn = m_run.m_nRetu;
        view->dHz = m_run.m_dHz;
        view->nN = n;
        view->series.assign(samples, samples + n);
        m_pView = std::move(view);
    } catch (const std::bad_alloc&) {
        m_pView.reset();
    }
}

void CFFTRun::KeepSpectrum() {
    if (!m_pView)
        return;
    const CComplexNum* out = m_fft.m_bufOut.m_pBuff;
    try {
        m_pView->spectrum.assign(out, out + m_pView->nN / 2 + 1);
    } catch (const std::bad_alloc&) {
        m_pView.reset(); // a view without its spectrum shows nothing
    }
}

void CFFTRun::KeepReconstructed(double dMean) {
    if (!m_pView)
        return;
    const CComplexNum* out = m_fft.m_bufOut.m_pBuff;
    try {
        std::vector<double>& x = m_pView->reconstructed;
        x.resize(static_cast<std::size_t>(m_pView->nN));
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = out[i].re + dMean;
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
    const double* r = m_fft.m_bufAutoCorr.m_pBuff;
    try {
        m_pView->autocorr.assign(r, r + m_pView->nN / 2 + 1);
    } catch (const std::bad_alloc&) {
        m_pView->autocorr.clear();
    }
}
