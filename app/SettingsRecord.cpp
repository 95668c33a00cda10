// The settings record: how a run's settings are kept in whole numbers.
#include "SettingsRecord.h"

#include <climits>
#include <cmath>

int RecordInt(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0)
        return INT_MAX;
    if (value <= -2147483649.0)
        return INT_MIN;
    return static_cast<int>(value);
}

void CSettingsRecord::FromRunSettings(const CRunSettings& s) {
    m_nHz = RecordInt(s.m_dHz);
    m_nCutHi = RecordInt(s.m_dCutHigh);
    m_nCutLow = RecordInt(s.m_dCutLow);
    m_nColumn = s.m_nRetu;
    for (int i = 0; i < 11; ++i)
        m_nDftOutput[i] = s.m_bFFTColumns[i] ? 1 : 0;
    for (int i = 0; i < 3; ++i)
        m_nIdftOutput[i] = s.m_bIFFTColumns[i] ? 1 : 0;
    for (int i = 0; i < 3; ++i)
        m_nZikoOutput[i] = s.m_bZikoColumns[i] ? 1 : 0;
    m_nIdft = s.m_bIFFT ? 1 : 0;
    m_nZiko = s.m_bZiko ? 1 : 0;
}
