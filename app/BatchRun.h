// The batch front end's runs: the analysis run with no window and no toolkit, its status
// texts and a progress bar on standard error, several inputs, and the stop signals.
#pragma once

#include <cstdio>
#include <mutex>
#include <stop_token>
#include <string>

#include "BatchOptions.h"
#include "FFTRun.h"

// The run of the batch program: it holds the analysis run and watches it, the ticks fixed by
// the settings, the stop question answered Yes, the status texts written to a log.
class CBatchRun : public IRunObserver {
public:
    CBatchRun() { m_run.SetObserver(this); }
    CBatchRun(const CBatchRun&) = delete;
    CBatchRun& operator=(const CBatchRun&) = delete;
    virtual ~CBatchRun() = default;

    // Takes the settings of the run (and binds the columns' ticks to them); from now on a stop
    // request stops it.
    void Prepare(const CRunSettings& settings);
    // One run on the calling thread, after Prepare; its outcome.
    RunResult Run();
    // The analysis run itself: its threads, its view data, its outcome, its stop.
    CFFTRun& FFTRun() { return m_run; }
    const CFFTRun& FFTRun() const { return m_run; }

    FILE* m_pLog = stderr;       // where the status texts go; null for nowhere
    FILE* m_pWarn = stderr;      // where warnings go; null for nowhere
    bool m_bBar = false;         // draw a progress bar (standard error is a terminal)
    bool m_bHeader = false;      // a first line naming each table's columns, after a "#"
    std::string m_strShownInput; // the input's name in warnings
    // With several inputs on a terminal: the run's one progress line, "NAME: status [bar]",
    // cleared at the end for the line that tells how the run ended.
    bool m_bFileLine = false;
    // The place and text of the input's refusal ("quavio-batch: data.csv:1: ...\n"), for the
    // line after the final status text; "" when it was not refused.
    std::string m_strRefusal;

protected:
    void OnRunStatus(const char* text) override;
    void OnRunProgress(int nPos) override;
    void OnRunResult(RunResult result) override;
    void OnFileShape(int nLines, int nColumns) override;
    void OnInputNotes(const CInputNotes& notes) override;
    std::string TableHeading(ColumnTable table, const std::string& path) override;
    void OnFewerThreads(int nThreads, int nAsked, int nErrno) override;
    void OnRunWarning(const RunWarning& warning) override;

private:
    // A line of its own on the warnings' stream, below a progress bar (under m_drawLock).
    void WarnLine(const std::string& line);
    // A status text on the log: a step's or the final one.
    void ShowStatus(const char* text);
    // Draws the bar at nPos (under m_drawLock).
    void DrawBar(int nPos);
    // On a terminal: the bar of the stages that report no positions (the input read, the
    // inverse-transform table), from the process's I/O counters against the bytes expected.
    void WatchIO(std::stop_token stop);

    int m_nBarPos = -1; // the position drawn, or -1 when no bar is on the line
    std::mutex m_drawLock;
    const char* m_pStage = "";   // the status text shown last
    long long m_nStageIO = -1;   // the counter of the stage's I/O at its start; -1 for none
    long long m_nStageBytes = 0; // what the stage reads or writes
    long long m_nIFFTBytes = 0;  // the inverse-transform table's size, about
    CFFTRun m_run;
};

// The whole batch program after its options were read: each input's run (one or several at
// once), the stop on Ctrl+C, SIGTERM or SIGHUP, the exit code.
int RunBatchProgram(const CBatchCall& call);
