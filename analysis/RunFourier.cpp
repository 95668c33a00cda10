// The run driver: input file to transform size, samples into the engine, mean removal, then
// the stages in their fixed order; the hooks through which a run is shown and stopped.
#include "FFTRun.h"

#include "MemBuffBase.h"
#include "PowerOfTwo.h"

#include <cerrno>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

void CFFTRun::ShowStatus(const char*) {}
void CFFTRun::ShowProgress(int) {}
void CFFTRun::ShowResult(RunResult) {}
void CFFTRun::OnRunStatus(const char*) {}
void CFFTRun::OnRunProgress(int) {}
bool CFFTRun::AskStop() {
    return true;
}
void CFFTRun::OnFileShape(int, int) {}
void CFFTRun::OnFewerThreads(int, int, int) {}

void CFFTRun::NoteFewerThreads(int nThreads, int nErrno) {
    if (m_bFewerThreadsNoted || nThreads >= m_nThreads)
        return;
    m_bFewerThreadsNoted = true;
    OnFewerThreads(nThreads, m_nThreads, nErrno);
}

void CFFTRun::CheckPools() {
    auto check = [this](const CWorkerPool* pool, int nBeside) {
        if (pool && pool->StartError())
            NoteFewerThreads(pool->Threads() + nBeside, pool->StartError());
    };
    check(m_read.GetPool(), 0);
    check(m_fft.GetPool(), 0);
    check(m_pPool.get(), 1); // the formatters work beside the run's own thread, which writes
}

void CFFTRun::NoteFailure(const std::string& path, int error) {
    if (m_strFailedFile.empty()) {
        m_strFailedFile = path;
        m_nFailedErrno = error;
    }
}

void CFFTRun::OnTableOpened(const std::string&) {}

bool CFFTRun::OpenTable(const std::string& path) {
    m_bOpenStopped = false;
    for (;;) {
        errno = 0;
        if (m_write.OpenWrite(path.c_str())) {
            OnTableOpened(path);
            return true;
        }
        if (!m_write.WasStopped())
            break;
        // A stop while the table waits for its reader (a FIFO): asked as before a row.
        if (StopConfirmed()) {
            m_bOpenStopped = true;
            return false;
        }
    }
    NoteFailure(path, errno);
    return false;
}

bool CFFTRun::CloseTable(const std::string& path) {
    const bool failed = m_write.HasError();
    const int error = errno; // the failed write's reason, before the close may change it
    if (m_write.CloseChecked())
        return true;
    // A confirmed stop ended a write that waited for a pipe's reader: the table ends there,
    // as at a stop before a row (the stop flag stays set).
    if (m_write.WasStopped())
        return true;
    NoteFailure(path, failed ? error : errno);
    return false;
}

void CFFTRun::TickAsSettings() {
    for (const ColumnInfo& c : kColumns)
        Tick(c.column).SetFixed(m_run.Ticked(c.column));
}

void CFFTRun::SetStatus(const char* text) {
    CheckPools();
    ShowStatus(text);
    OnRunStatus(text);
}

void CFFTRun::SetProgress(int nPos) {
    ShowProgress(nPos);
    OnRunProgress(nPos);
}

bool CFFTRun::StopConfirmed() {
    if (m_nStop != 1)
        return false;
    if (AskStop())
        return true;
    m_nStop = 0; // No: the table goes on, and Stop can be pressed again
    return false;
}

void CFFTRun::EndRun(RunResult result) {
    {
        // What the view can show of this run: nothing without a spectrum.
        std::lock_guard lock(m_viewLock);
        m_pLastView = m_pView && !m_pView->spectrum.empty() ? m_pView : nullptr;
    }
    m_pView.reset();
    m_viewStorage = CViewData(); // storage no stage took
    CheckPools();
    m_nRunResult = result;
    ShowResult(result);
    OnRunStatus(RunResultText(result));
}

double CFFTRun::SubtractMean() {
    SetStatus(kStatusMean);
    return m_fft.RemoveMean();
}

void CFFTRun::RunFourier() {
    m_nRunResult = RunResult::None;
    m_strFailedFile.clear();
    m_nFailedErrno = 0;
    m_bFewerThreadsNoted = false;
    SetStatus(kStatusCountLines);
    m_read.SetStopFlag(&m_nStop);
    m_write.SetStopFlag(&m_nStop);
    m_write.SetStopTest([this] { return StopConfirmed(); });
    errno = 0;
    if (!m_read.OpenRead(m_run.m_strInput.c_str())) {
        if (m_read.WasStopped()) {
            EndRun(RunResult::StoppedIDFT);
            return;
        }
        NoteFailure(m_run.m_strInput, errno);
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
        // A stop while the file is counted ends the run as a stop in the spectrum stage.
        EndRun(m_read.WasStopped() ? RunResult::StoppedIDFT : RunResult::BadFile);
        return;
    }
    OnFileShape(nLines, nColumns);
    int exponent = 0;
    const bool exact = IsPowerOfTwo(nLines, exponent);
    // Zero padding takes every line: the next power of two above them, zeros after.
    const bool pad = m_run.m_spectral.bZeroPad && !exact && exponent < 30;
    const int n = exact ? nLines : PowerOfTwo(pad ? exponent + 1 : exponent);
    m_nSamples = pad ? nLines : n;

    // Kept for the view, the samples are read straight into the view's own vector (when
    // there is memory for it); else into a buffer of the run's.
    std::vector<double> kept;
    CMemBuffBase<double> samples;
    double* data = nullptr;
    if (m_bKeepView) {
        try {
            kept.resize(static_cast<std::size_t>(n) + 2);
            data = kept.data();
        } catch (const std::bad_alloc&) {
        }
    }
    if (!data) {
        samples.Resize(n + 2);
        data = samples.m_pBuff;
    }
    if (!data) {
        m_read.Close();
        EndRun(RunResult::NoDataMemory);
        return;
    }
    SetStatus(kStatusReadData);
    int read = 0;
    {
        // The view's later copies get their storage made meanwhile, beside this thread.
        std::jthread storage;
        if (m_bKeepView) {
            try {
                storage = std::jthread([this, n] { PrepareViewStorage(n); });
            } catch (const std::system_error&) {
                // No thread to spare: the copies make their own storage.
            }
        }
        try {
            read = m_read.ReadColumn(data, m_run.m_nRetu, m_nSamples);
        } catch (const std::bad_alloc&) {
            storage = {};
            m_read.Close();
            EndRun(RunResult::NoDataMemory);
            return;
        }
    }
    const bool stopped = m_read.WasStopped();
    m_read.Close();
    if (!read) {
        EndRun(stopped ? RunResult::StoppedIDFT : RunResult::ReadError);
        return;
    }

    double dMean = 0.0;
    // Without the engine's series no stage has anything to work on: the run ends here.
    if (!m_fft.Create(n)) {
        m_fft.Free();
        EndRun(RunResult::NoEngineMemory);
        return;
    }
    m_fft.SetInputReal(data);
    if (kept.empty() && m_bKeepView) {
        try {
            kept.assign(data, data + n);
        } catch (const std::bad_alloc&) {
        }
    }
    samples.Free();
    KeepSeries(std::move(kept), n);
    dMean = ShapeSeries(SubtractMean());
    if (CalcFFT() < 0 || CalcAverages() < 0) {
        EndRun(RunResult::FFTWriteError);
        return;
    }

    if (m_run.m_bIFFT) {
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
    if (m_run.m_bZiko) {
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
