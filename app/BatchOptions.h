// The batch program's command line: its options, the inputs it runs, its usage text and its
// exit codes.
#pragma once

#include <string>
#include <vector>

#include "AxisScale.h"
#include "RunSettings.h"
#include "RunStatus.h"
#include "SpectrumQuantity.h"

// What one call of the batch program asks for.
struct CBatchCall {
    CRunSettings m_settings;           // every run's settings; table paths as given
    std::vector<std::string> m_inputs; // one run each; "-" is standard input
    bool m_bFFTGiven = false;          // a table path was given (otherwise derived)
    bool m_bIFFTGiven = false;
    bool m_bZIKOGiven = false;
    bool m_bWelch = false;    // --welch: the averaged spectrum table (derived path unless given)
    bool m_bPsdGiven = false; // --psd-out
    int m_nJobs = 1;    // runs at once
    int m_nThreads = 0; // threads of each run; 0 for the machine's cores
    // The spectrum page as a picture, and the largest peaks on standard output (one INPUT).
    std::string m_strPlot; // PNG or SVG by its extension; empty for none
    ESpectrumY m_ePlotY = ESpectrumY::Amplitude;
    bool m_bPlotLogX = false;
    EAxisScale m_ePlotYScale = EAxisScale::Linear;
    int m_nPeaks = 0; // 0 for none
    // The spectrogram page as a picture (one INPUT); empty for none.
    std::string m_strSpectrogramPicture;
    // The picture's largest peaks marked with their frequency; 0 for none.
    int m_nPlotPeaks = 0;
    // The spectra of all INPUTs over one another in one picture; empty for none.
    std::string m_strPlotOverlay;
    bool m_bHeader = false;    // each table's first line names its columns, after a "#"
    bool m_bQuiet = false;     // only errors and warnings on standard error
    std::string m_strWarnings; // what the options ran into, for standard error (one per line)

    // The settings of the run of input i: the table names a dropped file derives from it,
    // unless a path was given. Standard input derives "stdin_FFT.d" ... in the current folder,
    // and so does an input whose folder this user cannot write to (an installed sample).
    CRunSettings RunSettingsFor(std::size_t i) const;
    // The line that says that the tables of input i go to the current folder, or "".
    std::string TablesFolderNote(std::size_t i) const;
};

enum class BatchParse { Run, Help, Version, Error };

// Reads the options of argv; on Error, error holds the reason.
BatchParse ParseBatchOptions(int argc, char** argv, CBatchCall& call, std::string& error);
// Every spelling of the options, long and short ("--jobs", "-j"), in the order of --help.
std::vector<std::string> BatchOptionNames();
// The text of --help, with the exit codes.
std::string BatchUsage();
// The text of --version: the program's name and the version of its version block.
std::string BatchVersion();

// Exit codes of the batch program besides those of the run's outcomes.
constexpr int kBatchExitInternal = 1; // the run could not be set up
constexpr int kBatchExitUsage = 2;    // the command line is wrong
// The exit code of a run's outcome: 0 only for "正常終了", a distinct code for each other
// outcome told (ToldAs).
int BatchExitCode(RunResult result);
