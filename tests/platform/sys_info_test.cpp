// The system language, the version rule, and the running module's file name.
#include "Module.h"
#include "SysInfo.h"

#include "../TestSupport.h"

#include <cstring>
#include <gtest/gtest.h>

using quavio::test::EnvGuard;

namespace {

// A LANGID holds the primary language in its low ten bits, which is what the 0x3FF mask keeps:
// 0x0411 gives 0x11. The unknown xx_YY gives 0x0400, whose primary part is 0, while C and POSIX
// count as English.
TEST(SysInfo, LanguageIdentifierFromTheLocale) {
    struct Case {
        const char* lang;
        LANGID id;
    };
    for (Case c : {Case{"ja_JP.UTF-8", 0x0411}, Case{"ja", 0x0411}, Case{"de_DE@euro", 0x0407},
                   Case{"en_GB.UTF-8", 0x0409}, Case{"zh_TW.Big5", 0x0404}, Case{"C", 0x0409},
                   Case{"POSIX", 0x0409}, Case{"xx_YY", 0x0400}}) {
        // LC_ALL and LC_MESSAGES take precedence over LANG, so they must be out of the way for
        // c.lang to decide.
        EnvGuard a("LC_ALL", std::nullopt), m("LC_MESSAGES", std::nullopt), l("LANG", c.lang);
        EXPECT_EQ(GetSystemDefaultLangID(), c.id) << c.lang;
        EXPECT_EQ(PRIMARYLANGID(GetSystemDefaultLangID()), c.id & 0x3FF) << c.lang;
    }
}

TEST(SysInfo, VersionReportsWindows10AndTheKernel) {
    OSVERSIONINFOA info;
    // The size has to be filled in before the call; a wrong one, 100 below, makes it fail.
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwMajorVersion, 10u);
    EXPECT_EQ(info.dwMinorVersion, 0u);
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(std::strncmp(info.szCSDVersion, "Linux ", 6), 0) << info.szCSDVersion;
    OSVERSIONINFOA wrong;
    wrong.dwOSVersionInfoSize = 100;
    EXPECT_FALSE(GetVersionExA(&wrong));
    EXPECT_FALSE(GetVersionExA(nullptr));
}

TEST(Module, FileNameOfTheRunningProgram) {
    const std::string exe = std::filesystem::canonical("/proc/self/exe").string();
    char buf[4096];
    // The returned length leaves out the terminator.
    EXPECT_EQ(GetModuleFileNameA(nullptr, buf, sizeof buf), exe.size());
    EXPECT_EQ(buf, exe);
    // Too small: cut, terminated, and the buffer size returned.
    char small[6];
    // Six bytes hold five characters and the terminator, so a result equal to the buffer size
    // signals a cut name.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), sizeof small);
    EXPECT_EQ(std::string(small), exe.substr(0, 5));
    int other = 0;
    EXPECT_EQ(GetModuleFileNameA(&other, buf, sizeof buf), 0u);
    EXPECT_EQ(GetModuleFileNameA(nullptr, buf, 0), 0u);
}

} // namespace
