// The batch front end: the analysis run driven from command-line options, with no window and
// no toolkit, the status texts and a progress bar on standard error.
#pragma once

#include <cstdio>
#include <string>

#include "FFTRun.h"

enum class BatchParse { Run, Help, Error };

// Reads the options of argv into the run's settings (every column ticked unless told
// otherwise, the table names derived from the input); on Error, error holds the reason.
BatchParse ParseBatchOptions(int argc, char** argv, CRunSettings& settings, std::string& error);
// The text of --help, with the exit codes.
std::string BatchUsage();

// Exit codes of the batch program besides those of the run's outcomes.
constexpr int kBatchExitInternal = 1; // the run could not be set up
constexpr int kBatchExitUsage = 2;    // the command line is wrong
// The exit code of a run's outcome: 0 only for "正常終了", a distinct code for each other.
int BatchExitCode(RunResult result);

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

    FILE* m_pLog = stderr; // where the status texts go; null for nowhere
    bool m_bBar = false;   // draw a progress bar (standard error is a terminal)

protected:
    void OnRunStatus(const char* text) override;
    void OnRunProgress(int nPos) override;

private:
    int m_nBarPos = -1; // the position drawn, or -1 when no bar is on the line
};

// The whole batch program after its options were read: the run, the stop on Ctrl+C, SIGTERM
// or SIGHUP, the exit code.
int RunBatchProgram(const CRunSettings& settings);
