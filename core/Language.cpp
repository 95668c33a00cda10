#include "Language.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

// The installed catalogs' folder relative to the installed programs' folder (given by the build).
#ifndef QUAVIO_LOCALE_FROM_BIN
#define QUAVIO_LOCALE_FROM_BIN "../share/locale"
#endif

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

namespace {

// A message catalog as msgfmt writes it (GNU .mo): a header of 32-bit words (magic, revision,
// count, offsets of the tables of original and translated texts), each table a (length,
// offset) pair per text, the originals sorted. The file is read whole and kept for the process.
class CCatalog {
public:
    explicit CCatalog(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        m_data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (m_data.size() < 28)
            return;
        const std::uint32_t magic = Word(0);
        if (magic == 0xde120495u)
            m_bSwapped = true;
        else if (magic != 0x950412deu)
            return;
        if ((Word(4) >> 16) > 1)
            return; // a major revision this reader does not know
        m_nCount = Word(8);
        m_nOriginals = Word(12);
        m_nTranslations = Word(16);
        for (std::uint32_t i = 0; i < m_nCount; ++i)
            if (!Text(m_nOriginals, i) || !Text(m_nTranslations, i)) {
                m_nCount = 0; // a table or a text beyond the file: no catalog
                return;
            }
    }

    // The translation of english, or null when the catalog lacks it.
    const char* Find(const char* english) const {
        std::uint32_t low = 0, high = m_nCount;
        while (low < high) {
            const std::uint32_t mid = low + (high - low) / 2;
            const int order = std::strcmp(english, Text(m_nOriginals, mid));
            if (order == 0)
                return Text(m_nTranslations, mid);
            if (order < 0)
                high = mid;
            else
                low = mid + 1;
        }
        return nullptr;
    }

private:
    std::uint32_t Word(std::size_t at) const {
        std::uint32_t w;
        std::memcpy(&w, m_data.data() + at, sizeof w);
        return m_bSwapped ? __builtin_bswap32(w) : w;
    }
    // Text i of the table at offset table: null unless it lies in the file with its terminator.
    const char* Text(std::uint32_t table, std::uint32_t i) const {
        const std::size_t entry = table + std::size_t{8} * i;
        if (entry + 8 > m_data.size())
            return nullptr;
        const std::size_t length = Word(entry), offset = Word(entry + 4);
        if (offset > m_data.size() || length >= m_data.size() - offset ||
            m_data[offset + length] != '\0')
            return nullptr;
        return m_data.data() + offset;
    }

    std::string m_data;
    bool m_bSwapped = false;
    std::uint32_t m_nCount = 0, m_nOriginals = 0, m_nTranslations = 0;
};

// The Japanese catalog, read at its first use; an empty one when it cannot be read.
const CCatalog& JapaneseCatalog() {
    static const CCatalog catalog(CatalogFolder() + "/ja/LC_MESSAGES/quavio.mo");
    return catalog;
}

bool IsFile(const std::string& path) {
    struct stat st = {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

// The catalog is read by the rule's language alone: glibc's gettext would follow the C
// library's locale instead (English when LC_MESSAGES is C or the ja_JP locale is not
// generated, a later LANGUAGE entry when the first has no catalog).
const char* Tr(const char* english) {
    if (!*english || ProcessLanguage() != Language::Japanese)
        return english;
    const char* japanese = JapaneseCatalog().Find(english);
    return japanese && *japanese ? japanese : english;
}

std::string CatalogFolder() {
    const char* folder = std::getenv("QUAVIO_LOCALEDIR");
    if (folder && *folder)
        return folder;
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return "";
    std::string dir(exe, static_cast<std::size_t>(n));
    dir.erase(dir.rfind('/') + 1);
    // Installed, then the build tree's (every program and test lies one folder below its top).
    for (const char* relative : {QUAVIO_LOCALE_FROM_BIN, "../share/locale"})
        if (IsFile(dir + relative + "/ja/LC_MESSAGES/quavio.mo"))
            return dir + relative;
    return "";
}
