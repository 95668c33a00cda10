// What a run needs to know, fixed when it starts: the input, the numbers, the three tables,
// the ticked columns and the two optional stages.
#pragma once

#include <string>
#include <vector>

#include "AutoReadDblData.h"
#include "PathClash.h"
#include "SpectralOptions.h"
#include "TableColumns.h"

struct CRunSettings {
    std::string m_strInput;
    int m_nRetu = 1; // data column, 1-based
    // How the input is read, and a column chosen by its header name instead of m_nRetu
    // (auto rules only; "" for none).
    InputMode m_eInput = InputMode::Strict;
    std::string m_strColumnName;
    double m_dHz = 0.0;
    double m_dCutLow = 0.0;
    double m_dCutHigh = 0.0;
    std::string m_strFFT; // an empty path writes no table
    std::string m_strIFFT;
    std::string m_strZIKO;
    bool m_bIFFT = false; // band cut and inverse-transform stage
    bool m_bZiko = false; // autocorrelation stage
    // Ticks of each table's columns, in the table's column order. A dialog run reads its
    // checkboxes instead, at each cell.
    bool m_bFFTColumns[kFftColumns] = {};
    bool m_bIFFTColumns[kIfftColumns] = {};
    bool m_bZikoColumns[kZikoColumns] = {};
    // Window, zero padding and averaged spectra (the batch program's; off in a dialog run).
    CSpectralOptions m_spectral;

    // The ticks of table t's columns, and one column's tick.
    bool* TicksOf(ColumnTable t) {
        return t == ColumnTable::Spectrum  ? m_bFFTColumns
               : t == ColumnTable::Inverse ? m_bIFFTColumns
                                           : m_bZikoColumns;
    }
    const bool* TicksOf(ColumnTable t) const { return const_cast<CRunSettings*>(this)->TicksOf(t); }
    bool& Ticked(Column c) { return TicksOf(Describe(c).table)[Describe(c).number - 1]; }
    bool Ticked(Column c) const { return TicksOf(Describe(c).table)[Describe(c).number - 1]; }

    // Takes path as the input file and derives the three table names from it, as a dropped
    // file does: the path without its extension + "_FFT.d", "_IFFT.d" and "_FZIKO.d".
    void SetInputFile(const std::string& path);
    // Ticks every column of the three tables.
    void TickAllColumns();
    // The paths of the tables the run writes (those of stages that do not run are empty), in
    // the order spectrum, inverse transform, autocorrelation.
    std::vector<std::string> WrittenTables() const;
    // The first table path that names the input file or another table of the run (the same
    // file, through links too): the clash of FindPathClash, with 0, 1, 2 for the three tables.
    PathClash FindClash() const;
};

// The path without its extension ("C:\data\wave.txt" gives "C:\data\wave"); a dot in a folder
// name is not an extension. Paths are UTF-8, whose multibyte characters never hold a byte
// equal to a separator, so the path is split byte by byte.
std::string GetPathNoExt(const std::string& path);
