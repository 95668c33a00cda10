// The run driver: its list of steps (input file to transform size, samples into the engine,
// mean removal, then the stages in their fixed order), the input steps, and what the run tells
// its observer (whose defaults are here).
#include "FFTRun.h"

#include "Language.h"
#include "PowerOfTwo.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {
// The shortest piece of the samples' buffer that a thread clears: from about 2^18 samples on
// the clearing is spread.
constexpr std::int64_t kClearGrain = 1 << 17;
} // namespace

void IRunObserver::OnRunStatus(const char*) {}
void IRunObserver::OnRunProgress(int) {}
void IRunObserver::OnRunResult(RunResult) {}
bool IRunObserver::AskStop() {
    return true;
}
void IRunObserver::OnFileShape(int, int) {}
void IRunObserver::OnTableOpened(ColumnTable, const std::string&) {}
std::string IRunObserver::TableHeading(ColumnTable, const std::string&) {
    return {};
}
void IRunObserver::OnFewerThreads(int, int, int) {}
void IRunObserver::OnRunWarning(const RunWarning&) {}
void IRunObserver::OnInputNotes(const CInputNotes&) {}

namespace {
// The observer of a run that nobody watches.
class CNoObserver final : public IRunObserver {};
CNoObserver g_noObserver;
} // namespace

IRunObserver& CFFTRun::Observer() const {
    return m_pObserver ? *m_pObserver : g_noObserver;
}

void CFFTRun::LendPool() {
    CWorkerPool* pool = m_pSharedPool;
    if (!pool && m_nThreads > 1) {
        if (!m_pPool || m_pPool->AskedThreads() != m_nThreads) {
            m_pPool.reset();
            try {
                m_pPool = std::make_unique<CWorkerPool>(m_nThreads);
            } catch (const std::bad_alloc&) {
                // No memory for a pool: everything on the run's own thread.
            }
        }
        pool = m_pPool.get();
    }
    m_pool = CPoolShare(pool, m_nThreads);
    m_read.SetPool(m_pool);
    m_fft.SetPool(m_pool);
}

void CFFTRun::CheckPools() {
    const CWorkerPool* pool = m_pSharedPool ? m_pSharedPool : m_pPool.get();
    if (m_bFewerThreadsNoted || !pool || !pool->StartError() || m_pool.Threads() >= m_nThreads)
        return;
    m_bFewerThreadsNoted = true;
    Observer().OnFewerThreads(m_pool.Threads(), m_nThreads, pool->StartError());
}

void CFFTRun::NoteFailure(const std::string& path, int error) {
    if (m_strFailedFile.empty()) {
        m_strFailedFile = path;
        m_nFailedErrno = error;
    }
}

bool CFFTRun::OpenTable(ColumnTable table, const std::string& path) {
    m_bOpenStopped = false;
    for (;;) {
        errno = 0;
        if (m_write.OpenWrite(path.c_str())) {
            const std::string heading = Observer().TableHeading(table, path);
            m_write.WriteText(heading.data(), heading.size());
            Observer().OnTableOpened(table, path);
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
    // In the process's language; the translation outlives the run as the constant does.
    Observer().OnRunStatus(Tr(text));
}

void CFFTRun::SetProgress(int nPos) {
    Observer().OnRunProgress(nPos);
}

bool CFFTRun::StopConfirmed() {
    if (m_nStop != 1)
        return false;
    if (Observer().AskStop())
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
    Observer().OnRunResult(result);
}

RunResult CFFTRun::Run() {
    // Each step with the outcome of a stop noticed after it (kGoOn: no stop test there). A
    // stop in a stage leaves the rest of its table unwritten and the run goes on to its
    // next stop test: a stop in the spectrum stage still cuts and inverts the spectrum.
    using Step = RunResult (CFFTRun::*)(CRunInput&);
    static constexpr struct {
        Step step;
        RunResult stopped;
    } kSteps[] = {
        {&CFFTRun::OpenInput, kGoOn},
        {&CFFTRun::CountInput, kGoOn},
        {&CFFTRun::ReadInput, kGoOn},
        {&CFFTRun::StartEngine, kGoOn},
        {&CFFTRun::SubtractMean, kGoOn},
        {&CFFTRun::ShapeSeries, kGoOn},
        {&CFFTRun::CalcFFT, kGoOn},
        {&CFFTRun::CalcAverages, kGoOn},
        {&CFFTRun::CalcIFFT, RunResult::StoppedIDFT},
        {&CFFTRun::CalcAutoCorrelation, RunResult::StoppedZiko},
    };
    BeginRun();
    CRunInput in;
    RunResult result = kGoOn;
    for (const auto& s : kSteps) {
        result = (this->*s.step)(in);
        if (result == kGoOn && s.stopped != kGoOn && StopRequested())
            result = s.stopped;
        if (result != kGoOn)
            break;
    }
    m_read.Close(); // a step that failed may have left it open
    EndAhead();
    EndRun(result == kGoOn ? RunResult::Normal : result);
    m_nStop = 1;
    return GetRunResult();
}

void CFFTRun::BeginRun() {
    m_nRunResult = RunResult::None;
    m_strFailedFile.clear();
    m_nFailedErrno = 0;
    m_bFewerThreadsNoted = false;
}

RunResult CFFTRun::OpenInput(CRunInput&) {
    SetStatus(kStatusCountLines);
    m_read.SetStopFlag(&m_nStop);
    m_read.SetInputMode(m_run.m_eInput, m_run.m_strColumnName);
    m_write.SetStopFlag(&m_nStop);
    m_write.SetStopTest([this] { return StopConfirmed(); });
    errno = 0;
    if (m_read.OpenRead(m_run.m_strInput.c_str())) {
        LendPool();
        return kGoOn;
    }
    if (m_read.WasStopped())
        return RunResult::StoppedOpen; // a FIFO that no writer opened
    NoteFailure(m_run.m_strInput, errno);
    return RunResult::CannotOpen;
}

RunResult CFFTRun::CountInput(CRunInput& in) {
    int nColumns = 0;
    bool counted = false;
    try {
        counted = m_read.CountLines(&in.nLines) && in.nLines != 0 &&
                  m_read.CountColumns(&nColumns) && nColumns != 0;
    } catch (const std::bad_alloc&) {
        // The reader keeps the values it passes; without memory for them nothing is read.
        return RunResult::NoDataMemory;
    }
    if (!counted) {
        if (m_read.Notes().bRefused)
            Observer().OnInputNotes(m_read.Notes());
        return m_read.WasStopped() ? RunResult::StoppedCount : RunResult::BadFile;
    }
    Observer().OnFileShape(in.nLines, nColumns);
    if (m_run.m_nRetu > nColumns)
        Observer().OnRunWarning({.kind = RunWarning::Kind::ColumnBeyondFile,
                                 .nCount = nColumns,
                                 .nColumn = m_run.m_nRetu});
    int exponent = 0;
    const bool exact = IsPowerOfTwo(in.nLines, exponent);
    // Zero padding takes every line: the next power of two above them, zeros after.
    const bool pad = m_run.m_spectral.bZeroPad && !exact && exponent < 30;
    in.n = exact ? in.nLines : PowerOfTwo(pad ? exponent + 1 : exponent);
    m_nSamples = pad ? in.nLines : in.n;
    return kGoOn;
}

RunResult CFFTRun::ReadInput(CRunInput& in) {
    if (m_bKeepView) {
        try {
            in.kept.resize(static_cast<std::size_t>(in.n) + 2);
            in.data = in.kept.data();
        } catch (const std::bad_alloc&) {
        }
    }
    if (!in.data) {
        in.samples.Resize(in.n + 2, false);
        in.data = in.samples.m_pBuff;
        if (in.data) {
            // Cleared on the run's threads, in pieces: the clearing is the pages' first touch,
            // which costs more than the zeros.
            m_pool.RunRanges(static_cast<std::int64_t>(in.n) + 2, kClearGrain,
                             [&](std::int64_t b, std::int64_t e) {
                                 std::memset(in.data + b, 0,
                                             static_cast<std::size_t>(e - b) * sizeof(double));
                             });
        }
    }
    if (!in.data)
        return RunResult::NoDataMemory;
    SetStatus(kStatusReadData);
    int read = 0;
    {
        // The view's later copies get their storage made meanwhile, beside this thread.
        std::jthread storage;
        if (m_bKeepView) {
            try {
                storage = std::jthread([this, n = in.n] { PrepareViewStorage(n); });
            } catch (const std::system_error&) {
                // No thread to spare: the copies make their own storage.
            }
        }
        try {
            read = m_read.ReadColumn(in.data, m_run.m_nRetu, m_nSamples);
        } catch (const std::bad_alloc&) {
            return RunResult::NoDataMemory;
        }
    }
    const bool stopped = m_read.WasStopped();
    m_read.Close();
    if (!read)
        return stopped ? RunResult::StoppedRead : RunResult::ReadError;
    Observer().OnInputNotes(m_read.Notes());
    return kGoOn;
}

RunResult CFFTRun::StartEngine(CRunInput& in) {
    // Without the engine's series no stage has anything to work on: the run ends here.
    if (!m_fft.Create(in.n)) {
        m_fft.Free();
        return RunResult::NoEngineMemory;
    }
    m_fft.SetInputReal(in.data);
    if (in.kept.empty() && m_bKeepView) {
        try {
            in.kept.assign(in.data, in.data + in.n);
        } catch (const std::bad_alloc&) {
        }
    }
    // Going ahead, the spectrum table's copy of the spectrum takes the samples' place (the same
    // size, and its pages already touched), freed with it after that table.
    if (!in.kept.empty() || !CanWorkAhead())
        in.samples.Free();
    KeepSeries(std::move(in.kept), in.n);
    return kGoOn;
}

RunResult CFFTRun::SubtractMean(CRunInput& in) {
    SetStatus(kStatusMean);
    in.dMean = m_fft.RemoveMean();
    return kGoOn;
}

void CFFTRun::SetReadPiecesForTests(std::int64_t bytes, std::function<void(int point)> hook) {
    m_read.SetPieceBytes(bytes);
    m_read.SetTestHook(std::move(hook));
}

void CFFTRun::TransformsDone() {
    m_fft.m_bufIn.Free();
    m_fft.m_bufCos.Free();
    m_fft.m_bufSin.Free();
}

void CFFTRun::SpectrumTablesDone() {
    bool cutDone = !m_run.m_bIFFT || m_run.m_dHz == 0.0;
    if (!cutDone && m_pAhead) {
        // Cut before the inverse transform, on the pool thread that went ahead.
        std::lock_guard lock(m_pAhead->lock);
        cutDone = m_pAhead->state[static_cast<int>(AheadPart::Inverse)] == AheadState::Done;
    }
    if (!cutDone)
        return;
    m_fft.m_bufHz.Free();
    m_fft.m_bufPower.Free();
}
