// The settings record: the 23 whole numbers kept between sessions, with their value names and
// defaults, and how a run's settings are kept in it.
#pragma once

#include "RunSettings.h"

struct CSettingsRecord {
    int m_nHz = 0;
    int m_nCutHi = 0;
    int m_nCutLow = 0;
    int m_nColumn = 1;
    int m_nDftOutput[11] = {};
    int m_nIdft = 0;
    int m_nIdftOutput[3] = {};
    int m_nZiko = 0;
    int m_nZikoOutput[3] = {};

    // Calls f(name, value, default) for every value, in the record's order.
    template <class F> void ForEachValue(F&& f);

    // Takes the numbers, ticks and stage switches of a run's settings; the frequencies lose
    // their fractional part, and values beyond an int's range are held at its limits.
    void FromRunSettings(const CRunSettings& s);
};

// The whole number a real frequency is kept as: truncated, saturated, 0 for a NaN.
int RecordInt(double value);

template <class F> void CSettingsRecord::ForEachValue(F&& f) {
    static const char* const kDftNames[11] = {"DFT_output00", "DFT_output01", "DFT_output02",
                                              "DFT_output03", "DFT_output04", "DFT_output05",
                                              "DFT_output06", "DFT_output07", "DFT_output08",
                                              "DFT_output09", "DFT_output10"};
    static const char* const kIdftNames[3] = {"IDFT_output0", "IDFT_output1", "IDFT_output2"};
    static const char* const kZikoNames[3] = {"ZIKO_output0", "ZIKO_output1", "ZIKO_output2"};
    f("Hz", m_nHz, 0);
    f("cuthi", m_nCutHi, 0);
    f("cutlow", m_nCutLow, 0);
    f("retu", m_nColumn, 1);
    for (int i = 0; i < 11; ++i)
        f(kDftNames[i], m_nDftOutput[i], 0);
    f("IDFT", m_nIdft, 0);
    for (int i = 0; i < 3; ++i)
        f(kIdftNames[i], m_nIdftOutput[i], 0);
    f("ZIKO", m_nZiko, 0);
    for (int i = 0; i < 3; ++i)
        f(kZikoNames[i], m_nZikoOutput[i], 0);
}
