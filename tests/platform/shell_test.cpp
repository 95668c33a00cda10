// The desktop's opener: the path or address given as one argument, never through a shell.
#include "Shell.h"

#include "../TestSupport.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <thread>

using quavio::test::EnvGuard;
using quavio::test::ReadFile;
using quavio::test::TempDir;
namespace fs = std::filesystem;

namespace {

using Recorded = quavio::test::ArgvRecord;

// Polls done up to 1000 times with 10 ms between tries, so it gives up after roughly ten seconds.
// The condition is tested before the first sleep, so one that already holds costs no delay.
bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 1000; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class ShellTest : public ::testing::Test {
protected:
    TempDir dir;
    // Members are initialised in declaration order: out is built from dir and env from out, so
    // these three cannot be reordered.
    fs::path out = dir.path() / "argv";
    EnvGuard env{"QUAVIO_ARGV_OUT", out.string()};

    void SetUp() override { SetShellOpenerProgram(QUAVIO_ARGV_RECORDER); }
    void TearDown() override { SetShellOpenerProgram(nullptr); }

    // Waits for the recorder's file and parses it. On a timeout the record stays
    // default-constructed, so callers check its contents before using them.
    Recorded WaitForRecord() {
        Recorded r;
        if (!WaitFor([&] { return fs::exists(out); }))
            return r;
        r = quavio::test::ParseArgvRecord(ReadFile(out));
        // Removed so that the next call waits for a new record instead of finding this one again.
        fs::remove(out);
        return r;
    }
};

TEST_F(ShellTest, TextIsOneArgumentThatNoShellReads) {
    const std::string marker = (dir.path() / "marker").string();
    struct Case {
        std::string text;
        std::string argument;
    };
    // Each text must arrive unchanged, apart from a leading "-", which gains "./". The touch cases
    // would create the marker file if a shell ever evaluated them.
    const std::vector<Case> cases = {
        {"/data/with space/wave.txt", "/data/with space/wave.txt"},
        {"a \"quoted\" 'text'", "a \"quoted\" 'text'"},
        {"x; touch " + marker, "x; touch " + marker},
        {"$(touch " + marker + ")", "$(touch " + marker + ")"},
        {"`touch " + marker + "`", "`touch " + marker + "`"},
        {"a|b&c>d<e*?~ \\n\t", "a|b&c>d<e*?~ \\n\t"},
        {"https://example.org/?a=1&b=$HOME", "https://example.org/?a=1&b=$HOME"},
        // An option-looking text is a relative path, never an option of the opener.
        {"-rf x", "./-rf x"},
        {"--help", "./--help"},
        {"\xE6\x97\xA5\xE6\x9C\xAC.chm", "\xE6\x97\xA5\xE6\x9C\xAC.chm"},
    };
    for (const Case& c : cases) {
        // By the Win32 convention a result above 32 means success; the SE_ERR codes lie at or
        // below it.
        EXPECT_GT(ShellExecuteA(nullptr, "open", c.text.c_str(), nullptr, nullptr, 1), 32)
            << c.text;
        Recorded r = WaitForRecord();
        // Fatal, because argv[1] is indexed below and a record that never came has no such
        // element.
        ASSERT_EQ(r.argv.size(), 2u) << c.text;
        EXPECT_EQ(r.argv[0], QUAVIO_ARGV_RECORDER);
        EXPECT_EQ(r.argv[1], c.argument);
    }
    EXPECT_FALSE(fs::exists(marker));
}

TEST_F(ShellTest, ChildIsReaped) {
    ASSERT_GT(ShellExecuteA(nullptr, nullptr, "file.txt", nullptr, nullptr, 1), 32);
    Recorded r = WaitForRecord();
    // Without a positive pid the /proc path below would name nothing and the wait would succeed at
    // once.
    ASSERT_GT(r.pid, 0);
    // A reaped child leaves no /proc entry; a zombie would keep it.
    EXPECT_TRUE(WaitFor([&] { return !fs::exists("/proc/" + std::to_string(r.pid)); }));
}

TEST_F(ShellTest, OpenerInheritsBelowNormalThread) {
    int base = ::getpriority(PRIO_PROCESS, 0);
    int seen = 0;
    // Runs on its own thread because Linux keeps the nice value per thread, and an unprivileged
    // one may be unable to lower it again. A failed ASSERT leaves only the lambda, so seen stays
    // 0; join makes seen ready to read.
    std::thread([&] {
        ASSERT_TRUE(SetCurrentThreadBelowNormal());
        ASSERT_GT(ShellExecuteA(nullptr, "open", "x", nullptr, nullptr, 1), 32);
        seen = WaitForRecord().nice;
    }).join();
    // From a base of 0 the opener is expected at 1; a base of 19 is already the highest nice value
    // and stays.
    EXPECT_EQ(seen, base < 19 ? base + 1 : 19);
    EXPECT_EQ(::getpriority(PRIO_PROCESS, 0), base) << "only the calling thread is lowered";
}

TEST_F(ShellTest, FailuresAreResults) {
    EXPECT_EQ(ShellExecuteA(nullptr, "open", "", nullptr, nullptr, 1), SE_ERR_FNF);
    EXPECT_EQ(ShellExecuteA(nullptr, "open", nullptr, nullptr, nullptr, 1), SE_ERR_FNF);
    EXPECT_EQ(ShellExecuteA(nullptr, "print", "x", nullptr, nullptr, 1), SE_ERR_NOASSOC);
    EXPECT_EQ(ShellExecuteA(nullptr, "open", "x", "-y", nullptr, 1), SE_ERR_NOASSOC);
    // The opener is missing in two ways: as a path with a slash, then as a bare name to be looked
    // up in PATH.
    SetShellOpenerProgram((dir.str() + "/no-such-opener").c_str());
    EXPECT_EQ(ShellExecuteA(nullptr, "open", "x", nullptr, nullptr, 1), SE_ERR_NOASSOC);
    SetShellOpenerProgram("quavio-no-such-opener-in-path");
    EXPECT_EQ(ShellExecuteA(nullptr, "open", "x", nullptr, nullptr, 1), SE_ERR_NOASSOC);
    EXPECT_FALSE(fs::exists(out));
}

} // namespace
