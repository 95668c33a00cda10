// The batch front end: the main dialog's run, driven from command-line options without a
// display, with the status texts and a progress bar on standard error.
#pragma once

#include <cstdio>
#include <string>

#include "FFTDlg.h"

struct CBatchOptions {
    CString strInput;
    int nColumn = 1;
    double dHz = 0.0;
    double dCutLow = 0.0;
    double dCutHigh = 0.0; // HZ/2 unless given
    bool bIFFT = false;
    bool bZiko = false;
    CString strFFT; // the input's path without extension + "_FFT.d" unless given
    CString strIFFT;
    CString strZIKO;
    // Ticks of each table's columns, in the tables' column order (all unless given).
    bool fftColumns[11];
    bool ifftColumns[3];
    bool zikoColumns[3];

    CBatchOptions();
};

enum class BatchParse { Run, Help, Error };

// Reads the options of argv; on Error, error holds the reason.
BatchParse ParseBatchOptions(int argc, char** argv, CBatchOptions& options, std::string& error);
// The text of --help, with the exit codes.
std::string BatchUsage();

// Exit codes of the batch program besides those of the run's outcomes.
constexpr int kBatchExitInternal = 1; // the run could not be set up
constexpr int kBatchExitUsage = 2;    // the command line is wrong
// The exit code of a run's outcome: 0 only for "正常終了", a distinct code for each other.
int BatchExitCode(RunResult result);

// The main dialog without a display: its window exists, hidden, and the run goes on the
// calling thread through the same RunFourier and stages as a dialog run.
class CBatchDlg : public CFFTDlg {
public:
    CBatchDlg() = default;
    ~CBatchDlg() override = default;

    // Creates the window and sets the fields and checkboxes as the options say.
    BOOL Prepare(const CBatchOptions& options);
    // One run; its outcome.
    RunResult Run();

    FILE* m_pLog = stderr; // where the status texts go; null for nowhere
    bool m_bBar = false;   // draw a progress bar (standard error is a terminal)

protected:
    void OnRunStatus(const char* text) override;
    void OnRunProgress(int nPos) override;

private:
    int m_nBarPos = -1; // the position drawn, or -1 when no bar is on the line
};

// The whole batch program after its options were read: a run on a display-less Qt, the
// stop on Ctrl+C, the exit code.
int RunBatchProgram(const CBatchOptions& options);
