// The analysis run as a component: input file to transform size, samples into the engine, the
// spectrum stage and the two optional stages, their tables and status texts, told to the
// observer its owner gives it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CellFormat.h"
#include "FourierFFTPlusHz.h"
#include "MemBuffBase.h"
#include "RunObserver.h"
#include "RunSettings.h"
#include "RunStatus.h"
#include "TableColumns.h"
#include "AutoReadDblData.h"
#include "TextTableRW.h"
#include "ViewData.h"
#include "WorkerPool.h"

// One column's tick as the run reads it at each cell: a fixed value, or a live source (a
// dialog's checkbox) asked at the moment of use.
class CTickReader {
public:
    using Source = bool (*)(const void* context);

    // Either may be called while a run reads the tick on other threads: the fields are atomic
    // (relaxed loads cost what plain ones do).
    void SetFixed(bool ticked) {
        m_bFixed.store(ticked, std::memory_order_relaxed);
        m_pfnSource.store(nullptr, std::memory_order_release);
    }
    void Bind(Source source, const void* context) {
        m_pContext.store(context, std::memory_order_relaxed);
        m_pfnSource.store(source, std::memory_order_release);
    }
    // True when no live source is bound: the tick cannot change during a run.
    bool IsFixed() const { return m_pfnSource.load(std::memory_order_acquire) == nullptr; }
    bool IsTicked() const {
        const Source source = m_pfnSource.load(std::memory_order_acquire);
        return source ? source(m_pContext.load(std::memory_order_relaxed))
                      : m_bFixed.load(std::memory_order_relaxed);
    }

private:
    std::atomic<Source> m_pfnSource{nullptr};
    std::atomic<const void*> m_pContext{nullptr};
    std::atomic<bool> m_bFixed{false};
};

// One analysis run. Its owner (the dialog, the batch program, a test) holds it, gives it the
// settings fixed at Execute and an observer, runs it on a thread of its choice and asks it for
// the outcome; the run's state is its own.
class CFFTRun {
public:
    CFFTRun() = default;
    CFFTRun(const CFFTRun&) = delete;
    CFFTRun& operator=(const CFFTRun&) = delete;
    ~CFFTRun() = default;

    // ---- What the owner gives it (between runs) ----
    // The settings of the next runs.
    void SetSettings(const CRunSettings& settings) { m_run = settings; }
    const CRunSettings& Settings() const { return m_run; }
    // Who sees the runs (status, progress, the stop question...); null: nobody, every stop
    // question answered Yes. It must outlive every run it watches.
    void SetObserver(IRunObserver* observer) { m_pObserver = observer; }

    // Whether a run keeps a copy of its numbers for the result view (as its stages compute
    // them); off unless asked for.
    void KeepViewData(bool bKeep) { m_bKeepView = bKeep; }
    bool KeepsViewData() const { return m_bKeepView; }
    // What the last run that ended kept: null when it kept nothing or computed no spectrum.
    // Safe from another thread once the run has ended.
    std::shared_ptr<const CViewData> GetViewData() const;

    // The threads a run reads, computes and formats its tables on (1: everything on its own
    // thread): a pool of its own, made when a run begins, or, given pShared, a share of that
    // pool, which other runs use at the same time (at most nThreads of its threads at once on
    // this run's tasks, its own thread included). The reader, the engine and the table
    // formatter borrow it.
    void SetThreads(int nThreads, CWorkerPool* pShared = nullptr) {
        m_nThreads = nThreads < 1 ? 1 : nThreads;
        m_pSharedPool = pShared;
    }
    int GetThreads() const { return m_nThreads; }
    // The divisor of the amplitude columns of the last run: N, or with a window or zero
    // padding the sum of the window's values over the samples.
    double AmplitudeDivisor() const { return m_dAmplitudeDivisor; }

    // The reader of a column's tick.
    CTickReader& Tick(Column c) { return m_ticks[ColumnIndex(c)]; }
    bool IsTicked(Column c) const { return m_ticks[ColumnIndex(c)].IsTicked(); }
    // Binds every column's tick to the fixed value of the settings.
    void TickAsSettings();

    // For tests: the reader cuts every file into pieces of this many bytes on several threads,
    // and calls hook at the points of its reading that CTextReadDblData::SetTestHook names.
    void SetReadPiecesForTests(std::int64_t bytes, std::function<void(int point)> hook);

    // ---- The run ----
    // One run on the calling thread, its steps in their order; its outcome. The observer is
    // told each step and, last, the outcome. A run ends with a stop requested.
    RunResult Run();
    // Ends a run that its owner could not start (no thread for it) with result, told to the
    // observer as the end of a run.
    void EndUnstarted(RunResult result) { EndRun(result); }

    // ---- The stop, from any thread ----
    // Asks the run to stop: at its next stop test, after the stop question before a table
    // row.
    void RequestStop() { m_nStop = 1; }
    // Withdraws a stop request (a run goes on until it is asked to stop): before a run, and
    // after a stop question answered No.
    void ClearStop() { m_nStop = 0; }
    bool StopRequested() const { return m_nStop == 1; }

    // ---- Its outcome ----
    // The outcome of the last run that ended.
    RunResult GetRunResult() const { return m_nRunResult.load(); }
    // The file that the last run could not open or write, and the system's reason (an errno
    // value); empty and 0 when every file was opened and written.
    const std::string& GetFailedFile() const { return m_strFailedFile; }
    int GetFailedErrno() const { return m_nFailedErrno; }

private:
    // One cell of the current table row, written only while the column's tick is set (the
    // sink of a stage's rows on the run's own thread).
    void WriteCellDouble(Column c, double value);
    void WriteCellInt(Column c, int value);
    // Ends the current table row: its cells and "\n", written to the open table at once.
    void EndRow();

    // What a step leaves for the next ones: the input's lines, the size of the transform, the
    // samples read and their mean.
    struct CRunInput {
        int nLines = 0;
        int n = 0;
        // Kept for the view, the samples are read straight into the view's own vector (when
        // there is memory for it); else into a buffer of the run's.
        std::vector<double> kept;
        CMemBuffBase<double> samples;
        double* data = nullptr;
        double dMean = 0.0;
    };
    // A step's result when the run goes on (no outcome yet); any other ends the run with it.
    static constexpr RunResult kGoOn = RunResult::None;

    // The steps, in the order of Run.
    RunResult OpenInput(CRunInput& in);
    RunResult CountInput(CRunInput& in);
    RunResult ReadInput(CRunInput& in);
    RunResult StartEngine(CRunInput& in);
    RunResult SubtractMean(CRunInput& in);
    // After the mean is removed: zero padding's own mean and the window on the series (as
    // m_run.m_spectral asks), in.dMean the mean the inverse stage adds back.
    RunResult ShapeSeries(CRunInput& in);
    RunResult CalcFFT(CRunInput& in);
    // The averaged spectrum and spectrogram tables, when asked for (CalcAverages.cpp).
    RunResult CalcAverages(CRunInput& in);
    RunResult CalcIFFT(CRunInput& in);
    RunResult CalcAutoCorrelation(CRunInput& in);
    // Before the first step: the outcome and failure of the last run forgotten, the stop bound.
    void BeginRun();
    // The band cut's status, and the cut unless it went ahead.
    void CutFrequency();
    // The band cut on the spectrum, then the cut spectrum into the engine's input.
    void CutBand();

    // ---- The later stages ahead of their turn (RunAhead.cpp) ----
    // While the spectrum table is written, on a run with a pool, one pool thread computes the
    // band cut and the inverse transform and another the autocorrelation (which transforms the
    // engine's input in its place, so that the inverse table can read the engine's output
    // meanwhile); with fixed ticks they also write their tables to temporary files. The run's
    // own thread then tells each step in its turn and places each table only when it reaches
    // it, so that its observer, a stop and a failure see the run as it would be without this.
    enum class AheadPart { Inverse, InverseTable, AutoCorr, AutoCorrTable, kCount };
    enum class AheadState { Pending, Done, Left }; // Left: to the run's turn
    struct CAhead {
        std::mutex lock;
        std::condition_variable changed;
        bool bStarted = false, bEnded = false;
        AheadState state[static_cast<int>(AheadPart::kCount)] = {};
        std::atomic<bool> bAbandon{false}; // the run no longer wants the tables ahead
        bool bInverseTold = false;         // the run has reached the inverse stage
        bool bTables = false;              // the tables go ahead too, not only the transform
        CTextTableRW tables[2];            // inverse, autocorrelation: written, unplaced
        std::int64_t headingLines[2] = {};
        CWorkerPool::Task task;
        // Beside the inverse table, in a group of task's. Kept here: as a local of that task
        // the 2^22 run took 1.15 to 1.2 times as long (measured, interleaved and flushed).
        CWorkerPool::Task autoCorrTask;
        std::optional<CWorkerPool::CTaskGroup> group; // last: ended before the rest
    };
    // Starts the work ahead when the run can take it: the spectrum table's rows then come from
    // the returned copy of the spectrum (else null: from the engine).
    // The copy goes into samples (the run's buffer of the samples read, freed after the
    // spectrum table) unless the view keeps one.
    const CComplexNum* StartAhead(CMemBuffBase<double>& samples, double dMean);
    bool CanWorkAhead() const;
    // Whether the tables may be written ahead too (fixed ticks, room for them).
    bool CanWriteAhead() const;
    // The pool task: the steps ahead, each marked done or left to the run's turn.
    void RunAhead(double dMean);
    void MarkAhead(AheadPart part, bool done = true);
    // Whether the work ahead may go on (the run still wants it, no stop requested).
    bool GoOnAhead() const;
    // Waits until part is done ahead, left to the run's turn, or the work ahead has ended:
    // true when it was done.
    bool DoneAhead(AheadPart part);
    // Ends the work ahead (waiting for it): its unplaced tables are removed.
    void EndAhead();
    // The rows of the inverse and autocorrelation tables, from the engine's series as they
    // are (row(sink, k), as WriteRows takes them).
    auto InverseRow(double dMean);
    auto AutoCorrRow();
    // The stages' parts ahead, their tables in their own files.
    void InverseAhead(double dMean);
    void InverseTableAhead(double dMean);
    void AutoCorrelationAhead();
    // A table written ahead into tables[i]: complete and unplaced, or false (nothing left).
    template <class Row>
    bool WriteAheadTable(int i, ColumnTable table, const std::string& path, int first, int last,
                         Row row);
    // A table written ahead, in its turn: as WriteTable tells and stops it, placed at its end.
    template <class Before>
    RunResult PlaceAheadTable(int i, ColumnTable table, const char* status, const std::string& path,
                              RunResult failed, int first, int last, Before before);

    void SetStatus(const char* text);
    void SetProgress(int nPos);
    // Before a table row: true when a stop was requested and confirmed (the row is then not
    // written); a stop answered No is cleared.
    bool StopConfirmed();
    void EndRun(RunResult result);
    // Lends the run's pool to the reader and the engine, making it first if the run has none
    // of its thread count.
    void LendPool();
    // Tells OnFewerThreads, once a run, when the pool could not start the threads it was
    // asked for and the run has fewer than its count.
    void CheckPools();
    // A stage's table on path, once its numbers are computed: none at a stop (kGoOn: the stop
    // ends the run after the stage); else its output status, then none for an empty path (the
    // outcome `missing`), else opened, its rows first to last written by WriteRows, and
    // closed. kGoOn when complete or ended by a confirmed stop; `failed` when it could not be
    // created or written completely.
    template <class Row, class Before>
    RunResult WriteTable(ColumnTable table, const char* status, const std::string& path,
                         RunResult missing, RunResult failed, int first, int last, Row row,
                         Before before);
    // Opens and closes a table, noting the file and the reason when that fails. An open that a
    // confirmed stop ended notes nothing and leaves m_bOpenStopped true (the stop flag set); a
    // close after a write that a confirmed stop ended (a pipe's reader idle) is true.
    bool OpenTable(ColumnTable table, const std::string& path);
    bool CloseTable(const std::string& path);
    void NoteFailure(const std::string& path, int error);
    // Copies for the result view, each when its stage has computed it. KeepSeries takes the
    // samples as read (n of them, or more, the rest dropped; fewer: no memory for them).
    void KeepSeries(std::vector<double> samples, int n);
    // Storage for the later copies of a run of size n, made and first touched ahead (on a
    // thread of the run's own while the column is read): those copies then cost a copy only.
    void PrepareViewStorage(int n);
    void KeepSpectrum();
    void KeepReconstructed(double dMean);
    void KeepAutoCorrelation();
    // The engine's memory that no later step reads goes back as soon as it is spent, while
    // the tables are still being written, rather than all at the run's end: the input series
    // and the twiddles after the run's last transform, the bins' frequencies and powers after
    // the spectrum table once the band cut (their other reader) is done or not asked for.
    void TransformsDone();
    void SpectrumTablesDone();
    // Writes rows first to last (of at most nCells cells) of the open table: row(sink, k)
    // writes row k's cells through
    // sink (WriteCellDouble, WriteCellInt, EndRow); before(k), on the run's thread, is row k's
    // progress and stop test, false to end the table before it. On several threads, blocks of
    // rows are formatted ahead, each with the ticks read as it begins, and written in order.
    // out is m_write, or a table written ahead (which is always formatted in blocks).
    template <class Row, class Before>
    void WriteRows(CTextTableRW& out, int first, int last, int nCells, Row row, Before before);

    CRunSettings m_run;
    CAutoReadDblData m_read;
    CFourierFFTPlusHz m_fft;
    CTextTableRW m_write;
    // Stop flag, shared with whoever may stop the run: 0 while the run may go on.
    std::atomic<int> m_nStop{1};
    IRunObserver* m_pObserver = nullptr;
    IRunObserver& Observer() const; // m_pObserver, or one that does nothing

    CTickReader m_ticks[kColumnCount];

    // The current table row: its cells are gathered here and written with its line feed.
    char m_row[(kMaxRowCells + 1) * 32];
    std::size_t m_nRow = 0;
    char* CellSpace(); // room for one more cell in m_row
    std::atomic<RunResult> m_nRunResult{RunResult::None};
    std::string m_strFailedFile;
    int m_nFailedErrno = 0;
    bool m_bKeepView = false;
    int m_nSamples = 0;                 // samples read (below N when padded)
    double m_dAmplitudeDivisor = 0.0;   // N, or the window's sum over the samples
    std::vector<double> m_averageInput; // the mean-free samples the averaged spectra take
    bool m_bOpenStopped = false;                  // the last OpenTable was ended by a stop
    std::shared_ptr<CViewData> m_pView;           // the running run's copies
    std::shared_ptr<const CViewData> m_pLastView; // the last ended run's, under m_viewLock
    CViewData m_viewStorage; // PrepareViewStorage's vectors, until a copy takes them
    mutable std::mutex m_viewLock;
    int m_nThreads = 1;
    bool m_bFewerThreadsNoted = false;    // OnFewerThreads was called in this run
    CWorkerPool* m_pSharedPool = nullptr; // the pool of SetThreads, or null
    std::unique_ptr<CWorkerPool> m_pPool; // the run's own pool, when it has no shared one
    CPoolShare m_pool;                    // what the run lends: its share of the one or other
    std::unique_ptr<CAhead> m_pAhead;     // last: ended before what it works on
};

// A cell is at most 19 characters and a row has at most kMaxRowCells cells: the row buffer
// keeps 32 a cell, and a row that somehow outgrows it is written out first.
inline char* CFFTRun::CellSpace() {
    if (m_nRow > sizeof m_row - 32) {
        m_write.WriteText(m_row, m_nRow);
        m_nRow = 0;
    }
    return m_row + m_nRow;
}

inline void CFFTRun::WriteCellDouble(Column c, double value) {
    if (!IsTicked(c))
        return;
    char* cell = CellSpace();
    m_nRow += static_cast<std::size_t>(FormatCellDouble(cell, value));
}

inline void CFFTRun::WriteCellInt(Column c, int value) {
    if (!IsTicked(c))
        return;
    char* cell = CellSpace();
    m_nRow += static_cast<std::size_t>(FormatCellInt(cell, value));
}

inline void CFFTRun::EndRow() {
    m_row[m_nRow++] = '\n';
    m_write.WriteText(m_row, m_nRow);
    m_nRow = 0;
}
