#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Language.h"

namespace {

// Sets the four variables of the rule for one case and restores them after.
class ScopedLocaleEnv {
public:
    ScopedLocaleEnv(const char* language, const char* lcAll, const char* lcMessages,
                    const char* lang) {
        for (int i = 0; i < 4; ++i) {
            const char* old = std::getenv(kNames[i]);
            m_had[i] = old != nullptr;
            m_old[i] = old ? old : "";
        }
        Set(0, language);
        Set(1, lcAll);
        Set(2, lcMessages);
        Set(3, lang);
    }
    ~ScopedLocaleEnv() {
        for (int i = 0; i < 4; ++i)
            Set(i, m_had[i] ? m_old[i].c_str() : nullptr);
    }

private:
    static void Set(int i, const char* value) {
        if (value)
            setenv(kNames[i], value, 1);
        else
            unsetenv(kNames[i]);
    }
    static constexpr const char* kNames[4] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    bool m_had[4];
    std::string m_old[4];
};

} // namespace

TEST(LanguageTest, TheFirstVariableSetDecides) {
    struct Case {
        const char *language, *lcAll, *lcMessages, *lang;
        Language expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, Language::English},
        {nullptr, nullptr, nullptr, "ja_JP.UTF-8", Language::Japanese},
        {nullptr, nullptr, nullptr, "C", Language::English},
        {nullptr, nullptr, nullptr, "C.UTF-8", Language::English},
        {nullptr, nullptr, nullptr, "POSIX", Language::English},
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", Language::English},
        {nullptr, "C.UTF-8", nullptr, "ja_JP.UTF-8", Language::English},
        {nullptr, nullptr, "ja_JP.eucJP", "en_US.UTF-8", Language::Japanese},
        {"ja:en", "C", nullptr, nullptr, Language::Japanese},
        {"en:ja", nullptr, nullptr, "ja_JP.UTF-8", Language::English},
        {"", "", "", "ja", Language::Japanese},
        {nullptr, nullptr, nullptr, "jam", Language::English},
        {nullptr, nullptr, nullptr, "ja@latin", Language::Japanese},
    };
    for (const Case& c : cases) {
        ScopedLocaleEnv env(c.language, c.lcAll, c.lcMessages, c.lang);
        EXPECT_EQ(LanguageFromEnvironment(), c.expected)
            << (c.language ? c.language : "-") << " " << (c.lcAll ? c.lcAll : "-") << " "
            << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
    }
}
