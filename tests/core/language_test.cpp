/*
 * Checks which language the environment variables select, what Tr returns for the catalog's texts
 * under each language, and which folder the catalog is taken from. The environment cases run
 * through a guard that sets four variables and puts the old values back, so one case cannot leak
 * into the next or into later tests. The catalog test reads the gettext source with its own small
 * parser and looks up each entry it gets under Japanese, then under English. One test needs the
 * process to have been started with Japanese selected.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "../TestSupport.h"
#include "Language.h"

using quavio::test::ScopedLanguage;

namespace {

// Sets the four variables of the rule for one case and restores them after.
class ScopedLocaleEnv {
public:
    ScopedLocaleEnv(const char* language, const char* lcAll, const char* lcMessages,
                    const char* lang) {
        // Save all four before setting anything. The value is copied into a string because a later
        // setenv may invalidate the pointer from getenv, and m_had keeps "unset" apart from "set
        // but empty", which the destructor must restore differently.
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
    // The index ties this list to m_had, m_old and the constructor's Set calls; a reorder here
    // must be made there too.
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
    // Columns are LANGUAGE, LC_ALL, LC_MESSAGES, LANG; nullptr means unset. An empty value counts
    // as unset, so {"", "", "", "ja"} reaches LANG. LANGUAGE wins even over LC_ALL=C, and only its
    // first entry counts here: "en:ja" is English. The language code must match whole, so "jam" is
    // English while "ja@latin" is Japanese.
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

namespace {

// The entries of a gettext source: msgid and msgstr, their quoted lines joined and unescaped;
// the header (empty msgid) and fuzzy entries left out, as msgfmt leaves them out.
std::vector<std::pair<std::string, std::string>> PoEntries(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::pair<std::string, std::string>> entries;
    std::string id, str, *field = nullptr;
    bool fuzzy = false;
    auto flush = [&] {
        if (!id.empty() && !fuzzy)
            entries.emplace_back(id, str);
        id.clear(), str.clear(), field = nullptr, fuzzy = false;
    };
    // Takes the text between the first quote and the next unescaped one. A backslash makes the
    // next character literal, except n and t, so "a\"b\n" becomes a, a quote, b and a newline.
    auto unquote = [](const std::string& q) {
        std::string s;
        for (std::size_t i = q.find('"') + 1; i < q.size() && q[i] != '"'; ++i) {
            if (q[i] == '\\' && i + 1 < q.size()) {
                const char e = q[++i];
                s += e == 'n' ? '\n' : e == 't' ? '\t' : e;
            } else {
                s += q[i];
            }
        }
        return s;
    };
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("msgid ", 0) == 0) {
            const bool f = fuzzy;
            flush();
            fuzzy = f;
            field = &id;
        } else if (line.rfind("msgstr ", 0) == 0) {
            field = &str;
        } else if (line.rfind("#,", 0) == 0 && line.find("fuzzy") != std::string::npos) {
            fuzzy = true;
            continue;
        } else if (line.empty() || line[0] != '"') {
            continue;
        }
        // Keyword lines fall through to here as well, so the string on the msgid line itself is
        // appended first and the quoted lines below it follow. Before the first msgid field is
        // null and strings are dropped.
        if (field)
            *field += unquote(line.substr(line.find('"')));
    }
    // No further msgid follows the last entry, so it has to be stored here.
    flush();
    return entries;
}

} // namespace

TEST(LanguageTest, TheTestsRunUnderAJapaneseLocale) {
    EXPECT_EQ(LanguageFromEnvironment(), Language::Japanese);
    EXPECT_EQ(ProcessLanguage(), Language::Japanese);
}

TEST(LanguageTest, EveryEntryOfTheCatalogComesOutInJapaneseOnlyUnderJapanese) {
    const auto entries = PoEntries(QUAVIO_SOURCE_DIR "/po/ja.po");
    // A file that cannot be opened gives an empty list, and the loop would then pass without
    // checking anything.
    ASSERT_FALSE(entries.empty());
    for (const auto& [english, japanese] : entries) {
        {
            // The inner block ends the Japanese guard before the English one is made.
            ScopedLanguage ja(Language::Japanese);
            EXPECT_EQ(std::string(Tr(english.c_str())), japanese) << english;
        }
        ScopedLanguage en(Language::English);
        EXPECT_EQ(std::string(Tr(english.c_str())), english) << english;
    }
    // Found by its text, not by its address; the same address each time.
    ScopedLanguage ja(Language::Japanese);
    const std::string copy = "Finished";
    EXPECT_STREQ(Tr(copy.c_str()), "正常終了");
    // EXPECT_EQ on char pointers compares addresses, unlike EXPECT_STREQ above.
    EXPECT_EQ(Tr(copy.c_str()), Tr("Finished"));
    // A text the catalog lacks, and the empty one (the catalog's header), stay as they are.
    EXPECT_STREQ(Tr("No such text in the catalog"), "No such text in the catalog");
    EXPECT_STREQ(Tr(""), "");
}

TEST(LanguageTest, TheCatalogIsTheBuildTreesOne) {
    // Both sides are normalized, so links or ".." in either spelling do not matter;
    // weakly_canonical also accepts a path that does not exist.
    EXPECT_EQ(std::filesystem::weakly_canonical(CatalogFolder()),
              std::filesystem::weakly_canonical(QUAVIO_BINARY_DIR "/share/locale"));
}
