// The run's settings: the input path without its extension and the table names a dropped
// input file derives.
#include <gtest/gtest.h>

#include "RunSettings.h"

namespace {

// Only the last dot of the final path part starts an extension: wave.txt.d loses just .d, while
// /a.b/wave stays whole.
TEST(GetPathNoExt, DriveFolderAndTitle) {
    // 1 + 300 + 3 = 304 characters, with a dot in the folder name that must survive.
    const std::string longFolder = "/" + std::string(300, 'f') + ".d/";
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\data\\wave.txt", "C:\\data\\wave"},
        {"wave", "wave"},
        {"wave.txt", "wave"},
        {"/a.b/wave", "/a.b/wave"},
        {"/a/wave.txt.d", "/a/wave.txt"},
        {longFolder + "wave.txt", longFolder + "wave"},
        {longFolder + "wave", longFolder + "wave"},
        {"", ""},
    };
    // The 40-character cut keeps the long paths from flooding a failure message.
    for (const auto& [path, want] : cases)
        EXPECT_EQ(GetPathNoExt(path), want) << path.substr(0, 40);
}

TEST(RunSettings, AnInputFileDerivesTheThreeTableNames) {
    CRunSettings s;
    // The dot in run.1 must stay; each table suffix replaces .txt alone.
    s.SetInputFile("/data/run.1/wave.txt");
    EXPECT_EQ(s.m_strInput, "/data/run.1/wave.txt");
    EXPECT_EQ(s.m_strFFT, "/data/run.1/wave_FFT.d");
    EXPECT_EQ(s.m_strIFFT, "/data/run.1/wave_IFFT.d");
    EXPECT_EQ(s.m_strZIKO, "/data/run.1/wave_FZIKO.d");
}

} // namespace
