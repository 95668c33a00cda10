// The program's own files: beside the executable first, then in the installed data folder,
// which is found relative to the executable's folder.
#include "AppFiles.h"
#include "RegistryKeyName.h"

#include "../TestSupport.h"

#include <gtest/gtest.h>

using quavio::test::TempDir;
using quavio::test::WriteFile;
namespace fs = std::filesystem;

namespace {

// An installed tree under a temporary prefix: <prefix>/bin/ and <prefix>/share/...
struct InstalledTree {
    // Must stay the first member: the paths below are initialised from it in order of declaration.
    TempDir dir;
    fs::path bin = dir.path() / "bin";
    fs::path data = dir.path() / "share" / "quavio";
    fs::path doc = dir.path() / "share" / "doc" / "quavio";
    // The doc folder is not made here; Put creates it when a case needs a file there.
    InstalledTree() {
        fs::create_directories(bin);
        fs::create_directories(data);
    }
    CString ExeDir() const { return CString(bin.string() + "/"); }
    // Creates missing parent folders first, so a case can name a file at any depth. Putting the
    // same file again replaces its text, which the Setting.ini test relies on.
    void Put(const fs::path& file, const std::string& text = "x") {
        fs::create_directories(file.parent_path());
        WriteFile(file, text);
    }
};

TEST(AppFiles, InstalledFoldersLieBesideTheExecutablesFolder) {
    InstalledTree t;
    // The comparison is by text, so <prefix>/bin/ must become <prefix>/share/quavio/ with no ".."
    // left in it. The doc folder gets its path although it does not exist yet.
    EXPECT_EQ(GetInstalledDataDir(t.ExeDir()).str(), t.data.string() + "/");
    EXPECT_EQ(GetInstalledDocDir(t.ExeDir()).str(), t.doc.string() + "/");
    // An unknown executable folder gives an empty result, not a path relative to the current
    // folder.
    EXPECT_EQ(GetInstalledDataDir(""), "");
    EXPECT_EQ(FindAppFileIn("", "Setting.ini"), "");
}

TEST(AppFiles, BesideTheExecutableFirstThenTheDataFolder) {
    struct Case {
        const char* what;
        bool beside, installed, folderBeside;
        const char* expected; // "bin", "data" or ""
    };
    const Case cases[] = {
        {"neither", false, false, false, ""},
        {"beside only", true, false, false, "bin"},
        {"data folder only", false, true, false, "data"},
        {"both: beside wins", true, true, false, "bin"},
        {"a folder of that name beside is no file", false, true, true, "data"},
    };
    for (const Case& c : cases) {
        // A new tree for each case, so files of one case cannot satisfy the next.
        InstalledTree t;
        if (c.beside)
            t.Put(t.bin / "fft.chm");
        if (c.installed)
            t.Put(t.data / "fft.chm");
        // Never combined with beside in the table, since a file and a folder cannot share the name
        // fft.chm.
        if (c.folderBeside)
            fs::create_directory(t.bin / "fft.chm");
        const std::string want = std::string(c.expected) == "bin"    ? (t.bin / "fft.chm").string()
                                 : std::string(c.expected) == "data" ? (t.data / "fft.chm").string()
                                                                     : "";
        EXPECT_EQ(FindAppFileIn(t.ExeDir(), "fft.chm").str(), want) << c.what;
    }
}

TEST(AppFiles, SettingIniOfTheDataFolderNamesTheKey) {
    InstalledTree t;
    // The steps build on each other: no file, then the installed one, then one beside the
    // executable that takes over.
    EXPECT_EQ(GetRegistryKeyNameFor(t.ExeDir()), "VARKO");
    t.Put(t.data / "Setting.ini", "[SAVE]\nRegPos=Installed\n");
    EXPECT_EQ(GetRegistryKeyNameFor(t.ExeDir()), "Installed");
    t.Put(t.bin / "Setting.ini", "[SAVE]\nRegPos=Beside\n");
    EXPECT_EQ(GetRegistryKeyNameFor(t.ExeDir()), "Beside");
    // A file beside without the key still decides: the default, not the installed one.
    t.Put(t.bin / "Setting.ini", "[OTHER]\nRegPos=X\n");
    EXPECT_EQ(GetRegistryKeyNameFor(t.ExeDir()), "VARKO");
}

// The order is the chm beside the executable, the chm in the data folder, the manual in the wanted
// language, then the manual in the other one. So an English system with only the Japanese manual
// still gets help.
TEST(AppFiles, HelpIsTheChmElseTheManualInTheSystemsLanguage) {
    struct Case {
        const char* what;
        std::vector<std::string> files; // below the prefix
        bool japanese;
        std::string expected; // below the prefix, "" for none
    };
    const std::string ja = "share/doc/quavio/html/ja/index.html";
    const std::string en = "share/doc/quavio/html/en/index.html";
    const std::vector<Case> cases = {
        {"nothing", {}, true, ""},
        {"Japanese manual", {ja, en}, true, ja},
        {"English manual", {ja, en}, false, en},
        {"only the other language", {en}, true, en},
        {"only the other language, English system", {ja}, false, ja},
        {"chm in the data folder before the manual",
         {"share/quavio/fft.chm", ja},
         true,
         "share/quavio/fft.chm"},
        {"chm beside before everything",
         {"bin/fft.chm", "share/quavio/fft.chm", ja},
         true,
         "bin/fft.chm"},
    };
    for (const Case& c : cases) {
        InstalledTree t;
        for (const std::string& f : c.files)
            t.Put(t.dir.path() / f);
        // "Nothing found" has to stay an empty string; joining the prefix with an empty path would
        // give the prefix itself with a slash.
        const std::string want = c.expected.empty() ? "" : (t.dir.path() / c.expected).string();
        EXPECT_EQ(FindHelpIn(t.ExeDir(), c.japanese).str(), want) << c.what;
    }
}

} // namespace
