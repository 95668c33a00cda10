// The band cut and the inverse-transform stage with its table, the mean added back.
#include "TableRows.h"

void CFFTRun::CutFrequency() {
    SetStatus(kStatusCut);
    m_fft.BandCut(m_run.m_dCutLow, m_run.m_dCutHigh);
    m_fft.CopyOutputToInput();
}

int CFFTRun::CalcIFFT(double dMean) {
    SetStatus(kStatusIFFTCalc);
    m_fft.Inverse();
    KeepReconstructed(dMean);
    if (m_nStop == 1)
        return 1;
    SetStatus(kStatusIFFTOutput);
    if (m_run.m_strIFFT.empty())
        return 0;
    if (!OpenTable(m_run.m_strIFFT))
        return m_bOpenStopped ? 1 : 0; // stopped: as a stop before the table

    // Once begun, this table is always written in full: no progress, no stop test.
    const int n = m_fft.m_bufOut.m_nCount;
    const CComplexNum* out = m_fft.m_bufOut.m_pBuff;
    auto row = [&](auto& sink, int i) {
        sink.WriteCellInt(Column::IfftLine, i);
        sink.WriteCellDouble(Column::IfftTime, i / m_run.m_dHz);
        sink.WriteCellDouble(Column::IfftX, out[i].re + dMean);
        sink.EndRow();
    };
    WriteRows(0, n - 1, kIfftColumns, row, [](int) { return true; });
    return CloseTable(m_run.m_strIFFT) ? 1 : 0;
}
