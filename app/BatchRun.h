// The batch front end's runs: the analysis run with no window and no toolkit, its status
// texts and a progress bar on standard error, several inputs, and the stop signals.
#pragma once

#include <cstdio>
#include <string>

#include "BatchOptions.h"
#include "FFTRun.h"

// The run of the batch program: the ticks fixed by the settings, the stop question answered
// Yes, the status texts written to a log.
class CBatchRun : public CFFTRun {
public:
    CBatchRun() = default;
    ~CBatchRun() override = default;

    // Takes the settings of the run (and binds the columns' ticks to them).
    void Prepare(const CRunSettings& settings);
    // One run on the calling thread; its outcome.
    RunResult Run();

    FILE* m_pLog = stderr;       // where the status texts go; null for nowhere
    FILE* m_pWarn = stderr;      // where warnings go; null for nowhere
    bool m_bBar = false;         // draw a progress bar (standard error is a terminal)
    std::string m_strShownInput; // the input's name in warnings

protected:
    void OnRunStatus(const char* text) override;
    void OnRunProgress(int nPos) override;
    void OnFileShape(int nLines, int nColumns) override;
    void OnFewerThreads(int nThreads, int nAsked, int nErrno) override;

private:
    int m_nBarPos = -1; // the position drawn, or -1 when no bar is on the line
};

// The whole batch program after its options were read: each input's run (one or several at
// once), the stop on Ctrl+C, SIGTERM or SIGHUP, the exit code.
int RunBatchProgram(const CBatchCall& call);
