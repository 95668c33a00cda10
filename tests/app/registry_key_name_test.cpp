// The settings key named in Setting.ini beside the program, and its default.
#include "RegistryKeyName.h"

#include "ModuleUtil.h"
#include "Profile.h"

#include "../TestSupport.h"

#include <gtest/gtest.h>

using quavio::test::EnvGuard;
using quavio::test::ListFiles;
using quavio::test::TempDir;
using quavio::test::WriteFile;
namespace fs = std::filesystem;

namespace {

// Each case writes its own Setting.ini and compares the name read back with the expected one. A
// missing file, section or key gives VARKO, but a key that is present with an empty value gives
// the empty string.
TEST(RegistryKeyName, FromSettingIni) {
    struct Case {
        const char* what;
        std::optional<std::string> content; // nullopt: no file
        std::string expected;
    };
    // The 400-character value comes back as its first 259 characters, so a long name is cut and
    // not refused. The binary case passes an explicit length because its text starts with a zero
    // byte, which would otherwise end the string at once.
    const std::vector<Case> cases = {
        {"no file", std::nullopt, "VARKO"},
        {"other name", "[SAVE]\r\nRegPos=MyKey\r\n", "MyKey"},
        {"deeper path", "[SAVE]\nRegPos=Maker\\Tools\n", "Maker\\Tools"},
        {"no section", "[OTHER]\nRegPos=X\n", "VARKO"},
        {"no key", "[SAVE]\nPos=X\n", "VARKO"},
        {"empty value", "[SAVE]\nRegPos=\n", ""},
        {"long value", "[SAVE]\nRegPos=" + std::string(400, 'k') + "\n", std::string(259, 'k')},
        {"binary", std::string("\0\xff\xfe[SAVE\0]RegPos=\x01", 17), "VARKO"},
    };
    for (const Case& c : cases) {
        // A new folder for each case keeps the file of one case from being read by the next.
        TempDir dir;
        if (c.content)
            WriteFile(dir.path() / "Setting.ini", *c.content);
        EXPECT_EQ(GetRegistryKeyNameIn(CString(dir.str() + "/")).str(), c.expected) << c.what;
    }
    EXPECT_EQ(GetRegistryKeyNameIn(""), "VARKO");
}

TEST(RegistryKeyName, FolderInPlaceOfTheFileGivesTheDefault) {
    TempDir dir;
    // A folder of that name exists but holds no text, so finding the path is not enough to read a
    // key.
    fs::create_directory(dir.path() / "Setting.ini");
    EXPECT_EQ(GetRegistryKeyNameIn(CString(dir.str() + "/")), "VARKO");
}

TEST(RegistryKeyName, BesideTheRunningProgram) {
    // A real Setting.ini there could name another key, and the default could then not be expected.
    if (fs::exists(std::string(GetModuleDir()) + "Setting.ini"))
        GTEST_SKIP() << "a Setting.ini lies beside the test program";
    EXPECT_EQ(GetRegistryKeyName(), "VARKO");
}

TEST(RegistryKeyName, AnotherRegPosMovesTheStoreAndNeverLeavesIt) {
    TempDir sandbox;
    const fs::path store = sandbox.path() / "config";
    // The store's files land under this folder, so the test can list them and leaves the user's
    // own settings alone.
    EnvGuard env("XDG_CONFIG_HOME", store.string());
    const fs::path exeDir = sandbox.path() / "bin";
    fs::create_directories(exeDir);
    const CString folder(exeDir.string() + "/");

    // The store as the program's start-up selects it, after "Setting.ini" says regPos.
    auto storeFor = [&](std::optional<std::string> regPos) {
        // With nullopt nothing is written, but a file from an earlier call would stay, so the
        // nullopt call has to come first.
        if (regPos)
            WriteFile(exeDir / "Setting.ini", "[SAVE]\nRegPos=" + *regPos + "\n");
        CProfileStore s;
        s.SetKey(GetRegistryKeyNameIn(folder), "fft");
        return s;
    };
    CProfileStore first = storeFor(std::nullopt);
    ASSERT_TRUE(first.WriteInt("data", "Hz", 100));

    CProfileStore moved = storeFor("Maker\\Tools");
    EXPECT_EQ(moved.GetInt("data", "Hz", 0), 0) << "fresh settings under the new key";
    ASSERT_TRUE(moved.WriteInt("data", "Hz", 200));
    EXPECT_EQ(first.GetInt("data", "Hz", 0), 100) << "the old key is left untouched";

    // Names that climb out of the store or start at the root make the write fail. The file list at
    // the end confirms that nothing was created for them.
    EXPECT_FALSE(storeFor("..\\..\\bin").WriteInt("data", "Hz", 300));
    EXPECT_FALSE(storeFor("/../etc").WriteInt("data", "Hz", 300));
    ASSERT_TRUE(storeFor("").WriteInt("data", "Hz", 400));

    auto files = ListFiles(sandbox.path());
    // Sorting makes the comparison independent of the order in which the files are listed.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"bin/Setting.ini", "config/Maker/Tools/fft.conf",
                                               "config/VARKO/fft.conf", "config/fft.conf"}));
}

} // namespace
