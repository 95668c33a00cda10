// The module's path and folder, the version text, and the shell open on its own thread.
#include "ModuleUtil.h"
#include "Shell.h"

#include "../TestSupport.h"

#include <chrono>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <thread>

using quavio::test::EnvGuard;
using quavio::test::ReadFile;
using quavio::test::TempDir;
using quavio::test::WriteFile;
namespace fs = std::filesystem;

namespace {

// Checks the module's path and folder against /proc/self/exe, the version text against several
// probe programs, and the shell opener against a recorder that writes down its arguments and nice
// value.
TEST(ModuleUtil, ModulePathAndFolder) {
    const fs::path exe = fs::canonical("/proc/self/exe");
    EXPECT_EQ(GetModulePath(), exe.string());
    CString dir = GetModuleDir();
    EXPECT_EQ(dir, exe.parent_path().string() + "/");
    EXPECT_EQ(dir.Right(1), "/");
}

TEST(ModuleUtil, VersionText) {
    // This test program carries the project's version, 1.1.2.0.
    EXPECT_EQ(GetFileVersionText(GetModulePath()), "1.12");
    EXPECT_EQ(GetFileVersionText(QUAVIO_VERSION_PROBE), "1.12");
    EXPECT_EQ(GetFileVersionText(QUAVIO_VERSION_PROBE_2031), "2.03");
    EXPECT_EQ(GetFileVersionText(QUAVIO_VERSION_PROBE_1_10_20_7), "1.1020");
    EXPECT_EQ(GetFileVersionText(QUAVIO_VERSION_NONE), "");
    TempDir dir;
    WriteFile(dir.path() / "junk.exe", std::string(4096, '\x7F'));
    EXPECT_EQ(GetFileVersionText((dir.path() / "junk.exe").string()), "");
    EXPECT_EQ(GetFileVersionText((dir.path() / "missing").string()), "");
    EXPECT_EQ(GetFileVersionText(""), "");
}

TEST(ModuleUtil, ShellOpenAsyncOwnsItsCopyAndReturnsAtOnce) {
    TempDir dir;
    const fs::path out = dir.path() / "argv";
    EnvGuard o("QUAVIO_ARGV_OUT", out.string());
    // The recorder waits a second before it writes, which leaves time to check that the call
    // returned first.
    EnvGuard d("QUAVIO_ARGV_DELAY_MS", "1000");
    SetShellOpenerProgram(QUAVIO_ARGV_RECORDER);
    // The space, semicolon and $(...) would be split or expanded by a shell; the text must arrive
    // as one unchanged argument.
    const std::string text = "/tmp/help file; $(echo no).chm";
    {
        auto* caller = new CString(text.c_str());
        EXPECT_TRUE(ShellOpenAsync(*caller));
        delete caller; // the thread has its own copy
    }
    EXPECT_FALSE(fs::exists(out)) << "returned only after the opener ran";
    bool seen = false;
    // Polls every 10 ms and gives up after 1000 rounds, about ten seconds.
    for (int i = 0; i < 1000 && !seen; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        seen = fs::exists(out);
    }
    // Reset before the assertion, which would otherwise leave the test early with the recorder
    // still set for later tests.
    SetShellOpenerProgram(nullptr);
    ASSERT_TRUE(seen);
    quavio::test::ArgvRecord r = quavio::test::ParseArgvRecord(ReadFile(out));
    EXPECT_EQ(r.argv, (std::vector<std::string>{QUAVIO_ARGV_RECORDER, text}));
    int base = ::getpriority(PRIO_PROCESS, 0);
    // Nice values end at 19, so a process already there cannot go one lower in priority; from 0
    // the opener runs at 1.
    EXPECT_EQ(r.nice, base < 19 ? base + 1 : 19) << "opened from a below-normal thread";
}

} // namespace
