// The INI file class: reads and writes through its path, the 259-character limit, CreateNew.
#include "IniCreate.h"

#include "../TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using quavio::test::ReadFile;
using quavio::test::TempDir;
using quavio::test::WriteFile;
namespace fs = std::filesystem;

namespace {

// Drives CIniCreate against files in a temporary folder and checks both its answers and the raw
// text on disk. SetPath only stores the path; reads fall back to the given default while the file
// or key is absent, and the first write creates the file. Sections and keys are found regardless
// of case.
TEST(IniCreate, ReadsAndWritesThroughItsPath) {
    TempDir dir;
    const std::string path = (dir.path() / "Setting.ini").string();
    CIniCreate ini;
    EXPECT_TRUE(ini.m_strPath.IsEmpty());
    ini.SetPath(path.c_str());
    EXPECT_EQ(ini.m_strPath, path.c_str());
    EXPECT_FALSE(fs::exists(path)) << "SetPath touches no file";
    EXPECT_EQ(ini.GetString("SAVE", "RegPos", "VARKO"), "VARKO");
    EXPECT_EQ(ini.GetInt("SAVE", "n", 5), 5u);
    EXPECT_TRUE(ini.WriteString("SAVE", "RegPos", "Mine"));
    EXPECT_TRUE(ini.WriteInt("SAVE", "n", -12));
    EXPECT_EQ(ReadFile(path), "[SAVE]\nRegPos=Mine\nn=-12\n");
    EXPECT_EQ(ini.GetString("save", "regpos", "VARKO"), "Mine");
    // GetInt returns an unsigned value, so -12 arrives as 4294967284 and needs the cast to become
    // negative again.
    EXPECT_EQ(static_cast<int>(ini.GetInt("SAVE", "n", 5)), -12);
}

TEST(IniCreate, GetStringKeepsAtMost259Characters) {
    TempDir dir;
    const std::string path = (dir.path() / "a.ini").string();
    WriteFile(path, "[S]\nk=" + std::string(300, 'x') + "\n");
    CIniCreate ini;
    ini.SetPath(path.c_str());
    EXPECT_EQ(ini.GetString("S", "k", "").str(), std::string(259, 'x'));
}

class LoggingIni : public CIniCreate {
public:
    // Records the call instead of passing it to the base class, so the test needs no path and
    // writes no file.
    BOOL WriteString(const CString& section, const CString& key, const CString& value) override {
        log += section.str() + "/" + key.str() + "=" + value.str() + ";";
        return TRUE;
    }
    std::string log;
};

TEST(IniCreate, WriteIntGoesThroughTheVirtualWriteString) {
    LoggingIni ini;
    EXPECT_TRUE(ini.WriteInt("S", "k", 42));
    EXPECT_EQ(ini.log, "S/k=42;");
}

TEST(IniCreate, CreateNewDeletesTheFileAndReportsOnlyFailures) {
    TempDir dir;
    const std::string path = (dir.path() / "x.ini").string();
    CIniCreate ini;
    // FALSE means that nothing went wrong, and a file that is already absent counts as that. The
    // path is stored all the same.
    EXPECT_FALSE(ini.CreateNew(path.c_str())) << "no file";
    EXPECT_EQ(ini.m_strPath, path.c_str());

    WriteFile(path, "[S]\nk=v\n");
    ::chmod(path.c_str(), 0444); // read-only
    // Deleting needs write permission on the folder, not on the file, so the read-only mode does
    // not stop it.
    EXPECT_FALSE(ini.CreateNew(path.c_str()));
    EXPECT_FALSE(fs::exists(path));

    // A folder there is no file: it stays, and the failure is reported.
    fs::create_directory(path);
    EXPECT_TRUE(ini.CreateNew(path.c_str()));
    EXPECT_TRUE(fs::is_directory(path));

    // A symbolic link is removed itself; its target stays.
    const fs::path target = dir.path() / "target";
    const fs::path link = dir.path() / "link.ini";
    WriteFile(target, "keep");
    fs::create_symlink(target, link);
    EXPECT_FALSE(ini.CreateNew(link.string().c_str()));
    // symlink_status looks at the link itself. A plain exists follows it and would also say false
    // for a link left dangling.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_EQ(ReadFile(target), "keep");
}

} // namespace
