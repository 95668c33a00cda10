// Files the program looks for: beside the executable first, then in the installed data folder.
#include "AppFiles.h"

#include <filesystem>
#include <system_error>

// The build gives the installed folders relative to the installed executable's folder.
#ifndef QUAVIO_DATA_FROM_BIN
#define QUAVIO_DATA_FROM_BIN "../share/quavio"
#endif
#ifndef QUAVIO_DOC_FROM_BIN
#define QUAVIO_DOC_FROM_BIN "../share/doc/quavio"
#endif

namespace {
namespace fs = std::filesystem;

CString Below(const CString& exeDir, const char* relative) {
    if (exeDir.IsEmpty())
        return CString();
    // The executable's folder comes from the resolved path of the running program, so ".."
    // can be folded without asking the file system.
    fs::path p = (fs::path(exeDir.str()) / relative).lexically_normal();
    std::string s = p.string();
    if (s.empty() || s.back() != '/')
        s += '/';
    return CString(s.c_str());
}

bool IsFile(const CString& path) {
    std::error_code ec;
    return !path.IsEmpty() && fs::is_regular_file(fs::path(path.str()), ec);
}
} // namespace

CString GetInstalledDataDir(const CString& exeDir) {
    return Below(exeDir, QUAVIO_DATA_FROM_BIN);
}

CString GetInstalledDocDir(const CString& exeDir) {
    return Below(exeDir, QUAVIO_DOC_FROM_BIN);
}

CString FindAppFileIn(const CString& exeDir, const CString& name) {
    if (exeDir.IsEmpty())
        return CString();
    if (IsFile(exeDir + name))
        return exeDir + name;
    const CString installed = GetInstalledDataDir(exeDir) + name;
    return IsFile(installed) ? installed : CString();
}

CString FindHelpIn(const CString& exeDir, bool japanese) {
    CString chm = FindAppFileIn(exeDir, "fft.chm");
    if (!chm.IsEmpty())
        return chm;
    if (exeDir.IsEmpty())
        return CString();
    const CString html = GetInstalledDocDir(exeDir) + "html/";
    const char* const order[2][2] = {{"en", "ja"}, {"ja", "en"}};
    for (const char* lang : order[japanese ? 1 : 0]) {
        const CString index = html + lang + "/index.html";
        if (IsFile(index))
            return index;
    }
    return CString();
}
