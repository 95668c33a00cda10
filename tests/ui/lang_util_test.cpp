// The Japanese-system test, the process language chosen from the environment, and the system
// version rule.
#include "LangUtil.h"

#include "../TestSupport.h"

#include <gtest/gtest.h>

using quavio::test::EnvGuard;

namespace {

// Each change of a language variable (EnvGuard) chooses the process's language anew; the
// Japanese-system test follows it.
TEST(LangUtil, JapaneseFollowsTheProcessLanguageOfTheEnvironment) {
    using Opt = std::optional<std::string>;
    struct Case {
        Opt all, messages, lang;
        bool japanese;
    };
    const Case cases[] = {
        {"ja_JP.UTF-8", {}, {}, true},
        {{}, "ja_JP.eucJP", {}, true},
        {{}, {}, "ja", true},
        {{}, {}, "ja_JP@mod", true},
        {"", "", "JA_jp.SJIS", false},             // glibc's locale names are case-sensitive
        {"en_US.UTF-8", {}, "ja_JP.UTF-8", false}, // LC_ALL decides
        {{}, "de_DE.UTF-8", "ja_JP.UTF-8", false}, // then LC_MESSAGES
        {"", {}, "ja_JP.UTF-8", true},             // empty values do not count
        {{}, {}, {}, false},
        {"C", {}, {}, false},
        {"POSIX", {}, {}, false},
        {"C.UTF-8", {}, "ja_JP.UTF-8", false},
        {{}, {}, "jam_JM", false},
        {{}, {}, "en_GB", false},
    };
    for (const Case& c : cases) {
        EnvGuard language("LANGUAGE", {});
        EnvGuard a("LC_ALL", c.all), m("LC_MESSAGES", c.messages), l("LANG", c.lang);
        EXPECT_EQ(IsJapaneseSystem(), c.japanese)
            << c.all.value_or("-") << " " << c.messages.value_or("-") << " "
            << c.lang.value_or("-");
    }
}

TEST(LangUtil, VersionRule) {
    struct Case {
        unsigned major, minor;
        bool expected;
    };
    for (Case c : {Case{5, 0, false}, Case{5, 1, true}, Case{5, 2, true}, Case{6, 0, true},
                   Case{4, 90, false}, Case{10, 0, true}, Case{0, 0, false}})
        EXPECT_EQ(IsWinXPOrLaterVersion(c.major, c.minor), c.expected) << c.major << "." << c.minor;
    EXPECT_TRUE(IsWinXPOrLater());
}

} // namespace
