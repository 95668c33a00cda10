// The columns of the run's three tables, each described once: its number in the table (as the
// batch's column lists give it), its value name in the settings record, its header label and
// how its cells are formatted. Every count of a table's columns comes from this list.
#pragma once

#include <cstddef>
#include <iterator>

// The tables a run writes, in the order of the run and of the settings record.
enum class ColumnTable : int { Spectrum, Inverse, AutoCorr };
inline constexpr int kTableCount = 3;

// Every column of the three tables, table by table, each table's in its column order.
enum class Column : int {
    FftLine,
    FftHz,
    FftNorm,
    FftSqrt,
    FftRe,
    FftIm,
    FftPower,
    FftAmplitude,
    FftAmpRe,
    FftAmpIm,
    FftPhase,
    IfftLine,
    IfftTime,
    IfftX,
    ZikoLine,
    ZikoLag,
    ZikoR,
};

// A cell is written as a whole number (the row number) or as a real number.
enum class CellKind : int { Int, Double };

struct ColumnInfo {
    Column column;
    ColumnTable table;
    int number;            // 1-based, within its table
    const char* recordKey; // the settings record's value name of its tick
    const char* header;    // its label in a table's header line, in English (shown through Tr)
    CellKind kind;
};

inline constexpr ColumnInfo kColumns[] = {
    {Column::FftLine, ColumnTable::Spectrum, 1, "DFT_output00", "1.Line no.", CellKind::Int},
    {Column::FftHz, ColumnTable::Spectrum, 2, "DFT_output01", "2.Hz", CellKind::Double},
    {Column::FftNorm, ColumnTable::Spectrum, 3, "DFT_output02", "3.X(k)**2", CellKind::Double},
    {Column::FftSqrt, ColumnTable::Spectrum, 4, "DFT_output03", "4.√X(k)**2", CellKind::Double},
    {Column::FftRe, ColumnTable::Spectrum, 5, "DFT_output04", "5.X(k).re", CellKind::Double},
    {Column::FftIm, ColumnTable::Spectrum, 6, "DFT_output05", "6.X(k).im", CellKind::Double},
    {Column::FftPower, ColumnTable::Spectrum, 7, "DFT_output06", "7.Power spectrum",
     CellKind::Double},
    {Column::FftAmplitude, ColumnTable::Spectrum, 8, "DFT_output07", "8.Amplitude",
     CellKind::Double},
    {Column::FftAmpRe, ColumnTable::Spectrum, 9, "DFT_output08", "9.Amplitude (re)",
     CellKind::Double},
    {Column::FftAmpIm, ColumnTable::Spectrum, 10, "DFT_output09", "10.Amplitude (im)",
     CellKind::Double},
    {Column::FftPhase, ColumnTable::Spectrum, 11, "DFT_output10", "11.Phase", CellKind::Double},
    {Column::IfftLine, ColumnTable::Inverse, 1, "IDFT_output0", "1.Line no.", CellKind::Int},
    {Column::IfftTime, ColumnTable::Inverse, 2, "IDFT_output1", "2.Time", CellKind::Double},
    {Column::IfftX, ColumnTable::Inverse, 3, "IDFT_output2", "3.x(t)", CellKind::Double},
    {Column::ZikoLine, ColumnTable::AutoCorr, 1, "ZIKO_output0", "1.Line no.", CellKind::Int},
    {Column::ZikoLag, ColumnTable::AutoCorr, 2, "ZIKO_output1", "2.Time lag", CellKind::Double},
    {Column::ZikoR, ColumnTable::AutoCorr, 3, "ZIKO_output2", "3.Autocorrelation",
     CellKind::Double},
};

inline constexpr int kColumnCount = static_cast<int>(std::size(kColumns));

constexpr int ColumnIndex(Column c) {
    return static_cast<int>(c);
}
constexpr const ColumnInfo& Describe(Column c) {
    return kColumns[ColumnIndex(c)];
}

// The number of columns of a table, and its first column.
constexpr int ColumnsOf(ColumnTable t) {
    int n = 0;
    for (const ColumnInfo& c : kColumns)
        n += c.table == t ? 1 : 0;
    return n;
}
constexpr Column FirstColumnOf(ColumnTable t) {
    for (const ColumnInfo& c : kColumns)
        if (c.table == t)
            return c.column;
    return Column::FftLine;
}
// The column numbered number (1-based) of table t.
constexpr Column ColumnOf(ColumnTable t, int number) {
    return static_cast<Column>(ColumnIndex(FirstColumnOf(t)) + number - 1);
}

inline constexpr int kFftColumns = ColumnsOf(ColumnTable::Spectrum);
inline constexpr int kIfftColumns = ColumnsOf(ColumnTable::Inverse);
inline constexpr int kZikoColumns = ColumnsOf(ColumnTable::AutoCorr);

// The most cells a row of any table has.
constexpr int MaxRowCells() {
    int most = 0;
    for (int t = 0; t < kTableCount; ++t) {
        const int n = ColumnsOf(static_cast<ColumnTable>(t));
        most = n > most ? n : most;
    }
    return most;
}
inline constexpr int kMaxRowCells = MaxRowCells();

// The list is in the order of the enumeration, each table's columns consecutive and numbered
// from 1.
constexpr bool ColumnsInOrder() {
    for (int i = 0; i < kColumnCount; ++i) {
        const ColumnInfo& c = kColumns[i];
        if (ColumnIndex(c.column) != i || c.number != i - ColumnIndex(FirstColumnOf(c.table)) + 1 ||
            c.number > ColumnsOf(c.table))
            return false;
    }
    return true;
}
static_assert(ColumnsInOrder(), "kColumns must follow the Column enumeration table by table");
