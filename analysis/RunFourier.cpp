// The run driver: input file to transform size, samples into the engine, mean removal, then
// the stages in their fixed order; the cell writers of every result table.
#include "FFTDlg.h"

#include "MemBuffBase.h"
#include "MsgBox.h"
#include "PowerOfTwo.h"

#include <new>

HWND CFFTDlg::Item(int id) const {
    return id >= kFirstItem && id <= kLastItem ? m_hItem[id - kFirstItem] : nullptr;
}

void CFFTDlg::SetStatus(const char* text) {
    SetItemText(1014, text, FALSE);
    OnRunStatus(text);
}

void CFFTDlg::SetProgress(int nPos) {
    ::SendMessage(Item(1044), PBM_SETPOS, static_cast<WPARAM>(nPos), 0);
    OnRunProgress(nPos);
}

void CFFTDlg::OnRunStatus(const char*) {}
void CFFTDlg::OnRunProgress(int) {}

int CFFTDlg::AskStop() {
    if (m_bClosing)
        return IDYES;
    const int answer = AfxMessageBox("停止しますか？", MB_YESNO);
    // A close while the question was up ends the run whatever the answer.
    return m_bClosing ? IDYES : answer;
}

bool CFFTDlg::StopConfirmed() {
    if (m_nStop != 1)
        return false;
    if (AskStop() == IDYES)
        return true;
    m_nStop = 0; // No: the table goes on, and Stop can be pressed again
    return false;
}

void CFFTDlg::EndRun(RunResult result) {
    const char* text = RunResultText(result);
    if (result == RunResult::Normal)
        ::SetWindowText(Item(1014), text);
    else
        SetItemText(1014, text, FALSE);
    m_nRunResult = result;
    OnRunStatus(text);
}

double CFFTDlg::SubtractMean() {
    SetStatus(kStatusMean);
    return m_fft.RemoveMean();
}

void CFFTDlg::RunFourier() {
    m_nRunResult = RunResult::None;
    SetStatus(kStatusCountLines);
    if (!m_read.OpenRead(m_run.m_strInput)) {
        EndRun(RunResult::CannotOpen);
        return;
    }
    int nLines = 0, nColumns = 0;
    bool counted = false;
    try {
        counted = m_read.CountLines(&nLines) && nLines != 0 && m_read.CountColumns(&nColumns) &&
                  nColumns != 0;
    } catch (const std::bad_alloc&) {
        // The reader keeps the values it passes; without memory for them nothing is read.
        m_read.Close();
        EndRun(RunResult::NoDataMemory);
        return;
    }
    if (!counted) {
        m_read.Close();
        EndRun(RunResult::BadFile);
        return;
    }
    int exponent = 0;
    const int n = IsPowerOfTwo(nLines, exponent) ? nLines : PowerOfTwo(exponent);

    CMemBuffBase<double> samples;
    samples.Resize(n + 2);
    if (!samples.m_pBuff) {
        m_read.Close();
        EndRun(RunResult::NoDataMemory);
        return;
    }
    SetStatus(kStatusReadData);
    int read = 0;
    try {
        read = m_read.ReadColumn(samples.m_pBuff, m_run.m_nRetu, n);
    } catch (const std::bad_alloc&) {
        m_read.Close();
        EndRun(RunResult::NoDataMemory);
        return;
    }
    m_read.Close();
    if (!read) {
        EndRun(RunResult::ReadError);
        return;
    }

    double dMean = 0.0;
    // Without the engine's series no stage has anything to work on: the run ends here.
    if (!m_fft.Create(n)) {
        m_fft.Free();
        EndRun(RunResult::NoEngineMemory);
        return;
    }
    CComplexNum* in = m_fft.m_bufIn.m_pBuff;
    for (int i = 0; i < n; ++i)
        in[i].re = samples.m_pBuff[i];
    samples.Free();
    dMean = SubtractMean();
    if (CalcFFT() < 0) {
        EndRun(RunResult::FFTWriteError);
        return;
    }

    if (IsItemChecked(1029)) {
        if (m_run.m_dHz != 0.0)
            CutFrequency();
        if (!CalcIFFT(dMean)) {
            EndRun(RunResult::IFFTWriteError);
            return;
        }
    }
    if (m_nStop == 1) {
        EndRun(RunResult::StoppedIDFT);
        return;
    }
    if (IsItemChecked(1033)) {
        if (!CalcAutoCorrelation()) {
            EndRun(RunResult::ZikoWriteError);
            return;
        }
    }
    if (m_nStop == 1) {
        EndRun(RunResult::StoppedZiko);
        return;
    }
    EndRun(RunResult::Normal);
}
