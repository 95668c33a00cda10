// The analyses beside the specified spectrum: zero padding's mean and the window on the
// series before the transform, then the averaged spectrum and spectrogram tables.
#include "FFTRun.h"

#include "SpectralAverage.h"

#include <new>

// Reworks the engine's input in place, after the mean is removed and before the forward transform,
// in an order that matters: true mean, copy for the averaged spectra, then window.
RunResult CFFTRun::ShapeSeries(CRunInput& input) {
    double& dMean = input.dMean;
    const CSpectralOptions& o = m_run.m_spectral;
    const int n = m_fft.m_bufIn.m_nCount;
    // A sample count of zero, or one not below N, means no padding: all N values are treated as
    // samples.
    const int l = m_nSamples > 0 && m_nSamples < n ? m_nSamples : n;
    CComplexNum* in = m_fft.m_bufIn.m_pBuff;
    m_dAmplitudeDivisor = n;
    // The mean removed earlier was taken over N values, padding included. Samples 2 and 4 padded
    // to N = 4 had mean 1.5 and now hold 0.5 and 2.5; the mean here is 1.5 * 4 / 2 = 3, and adding
    // 1.5 - 3 gives -1 and 1.
    if (l < n) {
        // The mean of the samples alone; the padding stays zero.
        const double mean = dMean * n / l;
        for (int j = 0; j < l; ++j)
            in[j].re += dMean - mean;
        for (int j = l; j < n; ++j)
            in[j].re = 0.0;
        // Written through the reference into the run's input, so the inverse stage adds back this
        // mean.
        dMean = mean;
        m_dAmplitudeDivisor = l;
    }
    m_averageInput.clear();
    // Copied before the window below, because the averaging rule carries a window of its own.
    // Without memory the copy is left empty and the run goes on.
    if (o.Averages()) {
        try {
            m_averageInput.resize(static_cast<std::size_t>(l));
            for (int j = 0; j < l; ++j)
                m_averageInput[static_cast<std::size_t>(j)] = in[j].re;
        } catch (const std::bad_alloc&) {
            m_averageInput.clear();
        }
    }
    if (!o.window.IsRect()) {
        const std::vector<double> w = MakeWindow(o.window, l);
        double sum = 0.0;
        for (int j = 0; j < l; ++j) {
            in[j].re *= w[static_cast<std::size_t>(j)];
            sum += w[static_cast<std::size_t>(j)];
        }
        // Replaces the sample count set above: window values 0, 0.5, 1, 0.5 give a divisor of 2,
        // not 4.
        m_dAmplitudeDivisor = sum;
    }
    if (m_pView) {
        m_pView->nSamples = l;
        m_pView->window = o.window;
        m_pView->dAmplitudeDivisor = m_dAmplitudeDivisor;
    }
    return kGoOn;
}

namespace {
// The rule of the averaged spectra of a series of count samples.
CSegmentRule AveragingRule(const CSpectralOptions& o, std::size_t count) {
    CSegmentRule rule;
    // A segment length of zero or less selects a default derived from the sample count.
    rule.nSegment = o.nSegment > 0 ? o.nSegment : DefaultSpectrogramSegment(count);
    rule.dOverlap = o.dOverlap;
    rule.window = o.AveragingWindow();
    return rule;
}
} // namespace

RunResult CFFTRun::CalcAverages(CRunInput&) {
    const CSpectralOptions& o = m_run.m_spectral;
    if (!o.Averages() || m_nStop == 1)
        return kGoOn;
    auto skipped = [this](int segment, std::size_t samples) {
        Observer().OnRunWarning({.kind = RunWarning::Kind::SeriesShorterThanSegment,
                                 .nCount = static_cast<long long>(samples),
                                 .nSegment = segment});
    };
    const CSegmentRule rule = AveragingRule(o, m_averageInput.size());
    const double* x = m_averageInput.data();
    const std::size_t count = m_averageInput.size();
    // Goes straight to the open table, so column ticks have no effect on these cells.
    auto cell = [this](double v) {
        char text[32];
        m_write.WriteText(text, static_cast<std::size_t>(FormatCellDouble(text, v)));
    };
    if (!o.strPsd.empty()) {
        SetStatus("Writing the averaged spectrum");
        CWelchSpectrum welch;
        if (WelchSpectrum(x, count, m_run.m_dHz, rule, welch)) {
            // False also when a confirmed stop ended the open, which is not a write error.
            if (!OpenTable(ColumnTable::Spectrum, o.strPsd))
                return m_bOpenStopped ? kGoOn : RunResult::FFTWriteError;
            // A confirmed stop ends the rows, but the table is still closed below.
            for (std::size_t k = 0; k < welch.freq.size() && !StopConfirmed(); ++k) {
                cell(welch.freq[k]);
                cell(welch.density[k]);
                cell(welch.amplitude[k]);
                m_write.WriteText("\n", 1);
            }
            if (!CloseTable(o.strPsd))
                return RunResult::FFTWriteError;
        } else {
            skipped(rule.nSegment, count);
        }
    }
    // A stop confirmed during the first table leaves the flag at 1, so this one is not begun.
    if (!o.strSpectrogram.empty() && m_nStop != 1) {
        SetStatus("Writing the spectrogram");
        CSpectrogram gram;
        if (ComputeSpectrogram(x, count, m_run.m_dHz, rule, gram)) {
            if (!OpenTable(ColumnTable::Spectrum, o.strSpectrogram))
                return m_bOpenStopped ? kGoOn : RunResult::FFTWriteError;
            bool stopped = false;
            // The stop is tested once a segment, so a segment's rows are written together or not
            // at all.
            for (std::size_t s = 0; s < gram.nSegments && !stopped; ++s) {
                stopped = StopConfirmed();
                for (int k = 0; k < gram.nBins && !stopped; ++k) {
                    cell(gram.Time(s));
                    cell(gram.Freq(k));
                    cell(gram.At(s, k));
                    m_write.WriteText("\n", 1);
                }
            }
            if (!CloseTable(o.strSpectrogram))
                return RunResult::FFTWriteError;
        } else {
            // A series that yields no spectrogram is a warning to the observer, and the run goes
            // on.
            skipped(rule.nSegment, count);
        }
    }
    return kGoOn;
}
