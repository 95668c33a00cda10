// The analysis run as a class of its own: input file to transform size, samples into the
// engine, the spectrum stage and the two optional stages, their tables and status texts.
// A dialog and the batch program each are a CFFTRun and watch it through its hooks.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CellFormat.h"
#include "FourierFFTPlusHz.h"
#include "RunSettings.h"
#include "RunStatus.h"
#include "TableColumns.h"
#include "TextReadDblData.h"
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

class CFFTRun {
public:
    CFFTRun() = default;
    CFFTRun(const CFFTRun&) = delete;
    CFFTRun& operator=(const CFFTRun&) = delete;
    virtual ~CFFTRun() = default;

    // ---- The run and its stages (on the thread that runs it) ----
    void RunFourier();
    double SubtractMean();
    // 1: ended normally (also after a stop); 0: no path, or a stop while the table waited to be
    // opened, nothing written; -1: the table was asked for but could not be created or written
    // completely.
    int CalcFFT();
    void CutFrequency();
    // 1: ended normally (also after a stop); 0: no table, or an incomplete one.
    int CalcIFFT(double dMean);
    int CalcAutoCorrelation();
    // After the mean is removed: zero padding's own mean and the window on the series (as
    // m_run.m_spectral asks); the mean the inverse stage adds back.
    double ShapeSeries(double dMean);
    // The averaged spectrum and spectrogram tables: 1 when written (or not asked for), -1
    // when a table could not be written.
    int CalcAverages();
    // The samples of the series (the rest of N is padding) and the divisor of the amplitude
    // columns (N, or the sum of the window's values).
    int SeriesSamples() const { return m_nSamples; }
    double AmplitudeDivisor() const { return m_dAmplitudeDivisor; }

    // Whether a run keeps a copy of its numbers for the result view (as its stages compute
    // them); off unless asked for.
    void KeepViewData(bool bKeep) { m_bKeepView = bKeep; }
    bool KeepsViewData() const { return m_bKeepView; }
    // What the last run that ended kept: null when it kept nothing or computed no spectrum.
    // Safe from another thread once the run has ended.
    std::shared_ptr<const CViewData> GetViewData() const;

    // The threads a run reads, computes and formats its tables on (1: everything on its own
    // thread).
    void SetThreads(int nThreads) {
        m_nThreads = nThreads < 1 ? 1 : nThreads;
        m_read.SetThreads(m_nThreads);
        m_fft.SetThreads(m_nThreads);
    }
    int GetThreads() const { return m_nThreads; }

    // One cell of the current table row, written only while the column's tick is set.
    void WriteCellDouble(Column c, double value);
    void WriteCellInt(Column c, int value);
    // Ends the current table row: its cells and "\n", written to the open table at once.
    void EndRow();

    // The reader of a column's tick.
    CTickReader& Tick(Column c) { return m_ticks[ColumnIndex(c)]; }
    bool IsTicked(Column c) const { return m_ticks[ColumnIndex(c)].IsTicked(); }
    // Binds every column's tick to the fixed value of m_run.
    void TickAsSettings();

    // The outcome of the last run that ended.
    RunResult GetRunResult() const { return m_nRunResult.load(); }
    // The file that the last run could not open or write, and the system's reason (an errno
    // value); empty and 0 when every file was opened and written.
    const std::string& GetFailedFile() const { return m_strFailedFile; }
    int GetFailedErrno() const { return m_nFailedErrno; }

    CRunSettings m_run;
    CTextReadDblData m_read;
    CFourierFFTPlusHz m_fft;
    CTextTableRW m_write;
    // Stop flag, shared with whoever may stop the run: 0 while the run may go on.
    std::atomic<int> m_nStop{1};

protected:
    // Hooks, called per stage or per row, never per cell, on the thread of the run.
    // What the run shows: a step's status text (a constant of RunStatus.h, which outlives the
    // run), the progress position of a table row, the final outcome.
    virtual void ShowStatus(const char* text);
    virtual void ShowProgress(int nPos);
    virtual void ShowResult(RunResult result);
    // Observers of every status text (final one included) and progress position.
    virtual void OnRunStatus(const char* text);
    virtual void OnRunProgress(int nPos);
    // The stop question, asked when a stop was requested before a table row: true to stop.
    virtual bool AskStop();
    // The input file's shape, once its lines and columns are counted.
    virtual void OnFileShape(int nLines, int nColumns);
    // A table just opened on path, before its first row.
    virtual void OnTableOpened(const std::string& path);
    // Fewer threads than asked could be started (nThreads of nAsked, the system's reason an
    // errno value): the run goes on with them. At most once a run.
    virtual void OnFewerThreads(int nThreads, int nAsked, int nErrno);
    // An averaged spectrum or spectrogram asked for could not be made: the series of nSamples
    // is shorter than a segment of nSegment. The run goes on without that table.
    virtual void OnAveragesSkipped(int nSegment, int nSamples);

    void SetStatus(const char* text);
    void SetProgress(int nPos);
    // Before a table row: true when a stop was requested and confirmed (the row is then not
    // written); a stop answered No is cleared.
    bool StopConfirmed();
    void EndRun(RunResult result);
    // Tells OnFewerThreads of a part of the run that has fewer threads than asked (once a
    // run); CheckPools looks at every pool the run has.
    void NoteFewerThreads(int nThreads, int nErrno);
    void CheckPools();
    // Opens and closes a table, noting the file and the reason when that fails. An open that a
    // confirmed stop ended notes nothing and leaves m_bOpenStopped true (the stop flag set); a
    // close after a write that a confirmed stop ended (a pipe's reader idle) is true.
    bool OpenTable(const std::string& path);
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
    // Writes rows first to last (of at most nCells cells) of the open table: row(sink, k)
    // writes row k's cells through
    // sink (WriteCellDouble, WriteCellInt, EndRow); before(k), on the run's thread, is row k's
    // progress and stop test, false to end the table before it. On several threads, blocks of
    // rows are formatted ahead, each with the ticks read as it begins, and written in order.
    template <class Row, class Before>
    void WriteRows(int first, int last, int nCells, Row row, Before before);

private:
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
    std::unique_ptr<CWorkerPool> m_pPool; // the formatting threads, made at first use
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
