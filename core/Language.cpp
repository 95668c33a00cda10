#include "Language.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// Whether a locale or LANGUAGE entry names Japanese: "ja" alone or followed by _ . @ or :.
bool NamesJapanese(const char* value) {
    if (std::strncmp(value, "ja", 2) != 0)
        return false;
    const char next = value[2];
    return next == '\0' || next == '_' || next == '.' || next == '@' || next == ':';
}

// -1 while not yet chosen, else the Language's value.
std::atomic<int> g_language{-1};

} // namespace

Language LanguageFromEnvironment() {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return NamesJapanese(value) ? Language::Japanese : Language::English;
    }
    return Language::English;
}

Language ProcessLanguage() {
    int language = g_language.load(std::memory_order_acquire);
    if (language < 0) {
        language = static_cast<int>(LanguageFromEnvironment());
        int expected = -1;
        if (!g_language.compare_exchange_strong(expected, language, std::memory_order_acq_rel))
            language = expected;
    }
    return static_cast<Language>(language);
}

void SetProcessLanguage(Language language) {
    g_language.store(static_cast<int>(language), std::memory_order_release);
}

// Placeholder until the catalogs are built: the English text under every language.
const char* Tr(const char* english) { return english; }

std::string CatalogFolder() {
    const char* folder = std::getenv("QUAVIO_LOCALEDIR");
    return folder && *folder ? folder : "";
}
