/*
 * Checks how a store's key name is taken from RegPos in section [SAVE] of a Setting.ini, with
 * VARKO as the result when the file, the section or the key is missing. Tests write that file into
 * temporary folders and pass the folder with its closing slash. The last test hands the name to
 * CProfileStore and follows it to the .conf files below XDG_CONFIG_HOME, so the same lookup is
 * repeated after each rewrite of the file.
 */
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

TEST(RegistryKeyName, FromSettingIni) {
    struct Case {
        const char* what;
        std::optional<std::string> content; // nullopt: no file
        std::string expected;
    };
    // A RegPos that is present but empty gives an empty name, not the default. A value of 400
    // characters is cut to its first 259. The binary case passes its length because a plain C
    // string would end at the leading NUL.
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
        TempDir dir;
        if (c.content)
            WriteFile(dir.path() / "Setting.ini", *c.content);
        EXPECT_EQ(GetRegistryKeyNameIn(CString(dir.str() + "/")).str(), c.expected) << c.what;
    }
    EXPECT_EQ(GetRegistryKeyNameIn(""), "VARKO");
}

TEST(RegistryKeyName, FolderInPlaceOfTheFileGivesTheDefault) {
    TempDir dir;
    // The name exists here but cannot be read as a file, so a mere test for existence would not be
    // enough.
    fs::create_directory(dir.path() / "Setting.ini");
    EXPECT_EQ(GetRegistryKeyNameIn(CString(dir.str() + "/")), "VARKO");
}

TEST(RegistryKeyName, BesideTheRunningProgram) {
    if (fs::exists(std::string(GetModuleDir()) + "Setting.ini"))
        GTEST_SKIP() << "a Setting.ini lies beside the test program";
    EXPECT_EQ(GetRegistryKeyName(), "VARKO");
}

TEST(RegistryKeyName, AnotherRegPosMovesTheStoreAndNeverLeavesIt) {
    TempDir sandbox;
    const fs::path store = sandbox.path() / "config";
    // Must precede the first store, so that its files land in the sandbox and not in the user's
    // own settings.
    EnvGuard env("XDG_CONFIG_HOME", store.string());
    const fs::path exeDir = sandbox.path() / "bin";
    fs::create_directories(exeDir);
    const CString folder(exeDir.string() + "/");

    CProfileStore first;
    first.SetKey(GetRegistryKeyNameIn(folder), "fft");
    ASSERT_TRUE(first.WriteInt("data", "Hz", 100));

    WriteFile(exeDir / "Setting.ini", "[SAVE]\nRegPos=Maker\\Tools\n");
    CProfileStore moved;
    moved.SetKey(GetRegistryKeyNameIn(folder), "fft");
    EXPECT_EQ(moved.GetInt("data", "Hz", 0), 0) << "fresh settings under the new key";
    ASSERT_TRUE(moved.WriteInt("data", "Hz", 200));
    EXPECT_EQ(first.GetInt("data", "Hz", 0), 100) << "the old key is left untouched";

    // Backslashes separate folders, so this name would climb out of config; the write has to
    // report failure.
    WriteFile(exeDir / "Setting.ini", "[SAVE]\nRegPos=..\\..\\bin\n");
    CProfileStore escaping;
    escaping.SetKey(GetRegistryKeyNameIn(folder), "fft");
    EXPECT_FALSE(escaping.WriteInt("data", "Hz", 300));

    // With an empty name the file lies directly in config, as config/fft.conf.
    WriteFile(exeDir / "Setting.ini", "[SAVE]\nRegPos=\n");
    CProfileStore empty;
    empty.SetKey(GetRegistryKeyNameIn(folder), "fft");
    ASSERT_TRUE(empty.WriteInt("data", "Hz", 400));

    auto files = ListFiles(sandbox.path());
    // Sorting is by byte value, which puts the capitals of Maker and VARKO before fft.conf. The
    // full list also proves that the refused write left no file in the sandbox.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"bin/Setting.ini", "config/Maker/Tools/fft.conf",
                                               "config/VARKO/fft.conf", "config/fft.conf"}));
}

} // namespace
