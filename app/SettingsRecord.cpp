// The settings record: how a run's settings are kept in whole numbers.
#include "SettingsRecord.h"

#include <climits>
#include <cmath>

int RecordInt(double value) {
    // A NaN compares false with both limits below, so without this test it would reach the cast,
    // which is undefined for it.
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0)
        return INT_MAX;
    // One past INT_MIN, since -2147483648.5 still truncates into range.
    if (value <= -2147483649.0)
        return INT_MIN;
    return static_cast<int>(value);
}

void CSettingsRecord::FromRunSettings(const CRunSettings& s) {
    m_nHz = RecordInt(s.m_dHz);
    m_nCutHi = RecordInt(s.m_dCutHigh);
    m_nCutLow = RecordInt(s.m_dCutLow);
    m_nColumn = s.m_nRetu;
    for (const ColumnInfo& c : kColumns)
        Output(c.column) = s.Ticked(c.column) ? 1 : 0;
    m_nIdft = s.m_bIFFT ? 1 : 0;
    m_nZiko = s.m_bZiko ? 1 : 0;
}
