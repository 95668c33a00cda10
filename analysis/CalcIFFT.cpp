// The band cut and the inverse-transform stage with its table, the mean added back.
#include "TableRows.h"

void CFFTRun::CutFrequency() {
    SetStatus(kStatusCut);
    m_fft.BandCut(m_run.m_dCutLow, m_run.m_dCutHigh);
    m_fft.CopyOutputToInput();
}

RunResult CFFTRun::CalcIFFT(CRunInput& in) {
    if (!m_run.m_bIFFT)
        return kGoOn;
    if (m_run.m_dHz != 0.0)
        CutFrequency();
    SetStatus(kStatusIFFTCalc);
    m_fft.Inverse();
    const double dMean = in.dMean;
    KeepReconstructed(dMean);

    // Once begun, this table is always written in full: no progress, no stop test.
    const int n = m_fft.m_bufOut.m_nCount;
    const CComplexNum* out = m_fft.m_bufOut.m_pBuff;
    auto row = [&](auto& sink, int i) {
        sink.WriteCellInt(Column::IfftLine, i);
        sink.WriteCellDouble(Column::IfftTime, i / m_run.m_dHz);
        sink.WriteCellDouble(Column::IfftX, out[i].re + dMean);
        sink.EndRow();
    };
    // The stage is asked for its table: without a path it fails.
    return WriteTable(ColumnTable::Inverse, kStatusIFFTOutput, m_run.m_strIFFT,
                      RunResult::IFFTWriteError, RunResult::IFFTWriteError, 0, n - 1, row,
                      [](int) { return true; });
}
