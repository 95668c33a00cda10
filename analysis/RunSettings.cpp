// The run's settings: the table names derived from an input file.
#include "RunSettings.h"

#include <algorithm>

// Derives the run's table paths from the input path and gathers those it will write, so they can
// be compared with the input and each other.
std::string GetPathNoExt(const std::string& path) {
    const std::size_t sep = path.find_last_of("/\\");
    const std::size_t start = sep == std::string::npos ? 0 : sep + 1;
    const std::size_t dot = path.rfind('.');
    // For "/d.1/wave" the last dot is at 2 and the name starts at 5, so the path stays whole.
    return dot != std::string::npos && dot >= start ? path.substr(0, dot) : path;
}

void CRunSettings::SetInputFile(const std::string& path) {
    m_strInput = path;
    const std::string base = GetPathNoExt(path);
    m_strFFT = base + "_FFT.d";
    m_strIFFT = base + "_IFFT.d";
    m_strZIKO = base + "_FZIKO.d";
}

void CRunSettings::TickAllColumns() {
    std::fill(std::begin(m_bFFTColumns), std::end(m_bFFTColumns), true);
    std::fill(std::begin(m_bIFFTColumns), std::end(m_bIFFTColumns), true);
    std::fill(std::begin(m_bZikoColumns), std::end(m_bZikoColumns), true);
}

std::vector<std::string> CRunSettings::WrittenTables() const {
    // Empty entries hold their places, so an index still identifies its table.
    return {m_strFFT, m_bIFFT ? m_strIFFT : std::string(), m_bZiko ? m_strZIKO : std::string()};
}

PathClash CRunSettings::FindClash() const {
    return FindPathClash(m_strInput, WrittenTables());
}
