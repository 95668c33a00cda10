// What the owner of a run sees of it while it goes on: its status texts and progress, the stop
// question, the input's shape, its tables as they open, and warnings that do not end it.
#pragma once

#include <string>

#include "AutoReadDblData.h"
#include "RunStatus.h"
#include "TableColumns.h"

// Something a run says without ending: what it is and the numbers that place it. Each kind
// says which fields it sets; the others stay 0 or empty.
struct RunWarning {
    enum class Kind {
        // The data column lies beyond the file's columns (nColumn of nCount): it reads as zeros.
        ColumnBeyondFile,
        // The averaged spectrum or spectrogram asked for needs a segment (nSegment samples)
        // longer than the series (nCount samples): that table is not written.
        SeriesShorterThanSegment,
    };
    Kind kind;
    long long nCount = 0;  // how many (columns, samples, values)
    long long nLine = 0;   // 1-based line of the input, 0 for none
    int nColumn = 0;       // 1-based column of the input, 0 for none
    long long nSegment = 0; // a segment's or the transform's size, 0 for none
    std::string strText{}; // the input's text there, if any
};

// The observer a run's owner gives it (the dialog, the batch program, a test). Every call
// comes on the thread that runs the run, per step or per table row, never per cell; the
// defaults do nothing and answer the stop question Yes.
class IRunObserver {
public:
    // A step's status text as the step begins: a constant of RunStatus.h in the process's
    // language (Tr), which outlives the run.
    virtual void OnRunStatus(const char* text);
    // The progress position of a table row, 0 to 100.
    virtual void OnRunProgress(int nPos);
    // How the run ended (its final status text is RunResultText(result)), the last call of a
    // run.
    virtual void OnRunResult(RunResult result);
    // The stop question, asked when a stop was requested before a table row (or while a table
    // waits for its reader): true to stop.
    virtual bool AskStop();
    // The input file's shape, once its lines and columns are counted.
    virtual void OnFileShape(int nLines, int nColumns);
    // Table `table` has just opened on path, its heading written, before its first row.
    virtual void OnTableOpened(ColumnTable table, const std::string& path);
    // The text a table on path starts with, ahead of its rows (empty: none). Asked when the
    // table opens, which on a run that writes a later table ahead of its turn is on one of the
    // run's pool threads, before that table's OnTableOpened: it may only read what the run
    // does not change.
    virtual std::string TableHeading(ColumnTable table, const std::string& path);
    // Fewer threads than asked could be started (nThreads of nAsked, the system's reason an
    // errno value): the run goes on with them. At most once a run.
    virtual void OnFewerThreads(int nThreads, int nAsked, int nErrno);
    // A warning; the run goes on.
    virtual void OnRunWarning(const RunWarning& warning);
    // What reading the input found (a refusal's place, the facts of the input's warnings):
    // when the file was refused, or once its column was read.
    virtual void OnInputNotes(const CInputNotes& notes);

protected:
    ~IRunObserver() = default;
};
