// The settings record: the 23 whole numbers kept between sessions, with their value names and
// defaults, and how a run's settings are kept in it.
#pragma once

#include "RunSettings.h"

struct CSettingsRecord {
    int m_nHz = 0;
    int m_nCutHi = 0;
    int m_nCutLow = 0;
    int m_nColumn = 1;
    int m_nDftOutput[kFftColumns] = {};
    int m_nIdft = 0;
    int m_nIdftOutput[kIfftColumns] = {};
    int m_nZiko = 0;
    int m_nZikoOutput[kZikoColumns] = {};

    // The kept tick of a table column (1 ticked, 0 not).
    int& Output(Column c) {
        const ColumnInfo& d = Describe(c);
        int* outputs = d.table == ColumnTable::Spectrum  ? m_nDftOutput
                       : d.table == ColumnTable::Inverse ? m_nIdftOutput
                                                         : m_nZikoOutput;
        return outputs[d.number - 1];
    }
    int Output(Column c) const { return const_cast<CSettingsRecord*>(this)->Output(c); }

    // Calls f(name, value, default) for every value, in the record's order.
    template <class F> void ForEachValue(F&& f);

    // Takes the numbers, ticks and stage switches of a run's settings; the frequencies lose
    // their fractional part, and values beyond an int's range are held at its limits.
    void FromRunSettings(const CRunSettings& s);
};

// The whole number a real frequency is kept as: truncated, saturated, 0 for a NaN.
int RecordInt(double value);

template <class F> void CSettingsRecord::ForEachValue(F&& f) {
    // Each table's column ticks, under their columns' value names.
    auto outputs = [&](ColumnTable t) {
        for (int i = 1; i <= ColumnsOf(t); ++i) {
            const Column c = ColumnOf(t, i);
            f(Describe(c).recordKey, Output(c), 0);
        }
    };
    f("Hz", m_nHz, 0);
    f("cuthi", m_nCutHi, 0);
    f("cutlow", m_nCutLow, 0);
    f("retu", m_nColumn, 1);
    outputs(ColumnTable::Spectrum);
    f("IDFT", m_nIdft, 0);
    outputs(ColumnTable::Inverse);
    f("ZIKO", m_nZiko, 0);
    outputs(ColumnTable::AutoCorr);
}
