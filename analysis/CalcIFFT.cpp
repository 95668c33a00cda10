// The band cut and the inverse-transform stage with its table, the mean added back.
#include "TableRows.h"

// The inverse table's row i: the line, its time and the series with the mean added back.
auto CFFTRun::InverseRow(double dMean) {
    const CComplexNum* out = m_fft.m_bufOut.m_pBuff;
    return [out, dHz = m_run.m_dHz, dMean](auto& sink, int i) {
        sink.WriteCellInt(Column::IfftLine, i);
        sink.WriteCellDouble(Column::IfftTime, i / dHz);
        sink.WriteCellDouble(Column::IfftX, out[i].re + dMean);
        sink.EndRow();
    };
}

void CFFTRun::CutFrequency() {
    SetStatus(kStatusCut);
    if (!m_pAhead) // else cut on the pool thread, ahead of its turn
        CutBand();
}

void CFFTRun::CutBand() {
    m_fft.BandCut(m_run.m_dCutLow, m_run.m_dCutHigh);
    m_fft.CopyOutputToInput();
}

void CFFTRun::InverseAhead(double dMean) {
    if (m_run.m_dHz != 0.0)
        CutBand();
    m_fft.Inverse();
    KeepReconstructed(dMean);
    if (!m_run.m_bZiko)
        TransformsDone();
    MarkAhead(AheadPart::Inverse);
}

void CFFTRun::InverseTableAhead(double dMean) {
    // Not written ahead, the table is the run's to write, from the series left as they are.
    MarkAhead(AheadPart::InverseTable,
              WriteAheadTable(0, ColumnTable::Inverse, m_run.m_strIFFT, 0,
                              m_fft.m_bufOut.m_nCount - 1, InverseRow(dMean)));
}

RunResult CFFTRun::CalcIFFT(CRunInput& in) {
    if (!m_run.m_bIFFT)
        return kGoOn;
    // Gone ahead, the cut and the transform are done, or being done, on a pool thread.
    const bool ahead = m_pAhead != nullptr;
    if (ahead)
        m_pAhead->bInverseTold = true;
    if (m_run.m_dHz != 0.0)
        CutFrequency();
    SetStatus(kStatusIFFTCalc);
    if (!ahead) {
        m_fft.Inverse();
        KeepReconstructed(in.dMean);
        if (!m_run.m_bZiko)
            TransformsDone();
    }
    // Once begun, this table is always written in full: no progress, no stop test.
    const int n = m_fft.m_bufOut.m_nCount;
    auto always = [](int) { return true; };
    // The stage is asked for its table: without a path it fails.
    if (DoneAhead(AheadPart::InverseTable))
        return PlaceAheadTable(0, ColumnTable::Inverse, kStatusIFFTOutput, m_run.m_strIFFT,
                               RunResult::IFFTWriteError, 0, n - 1, always);
    return WriteTable(ColumnTable::Inverse, kStatusIFFTOutput, m_run.m_strIFFT,
                      RunResult::IFFTWriteError, RunResult::IFFTWriteError, 0, n - 1,
                      InverseRow(in.dMean), always);
}
