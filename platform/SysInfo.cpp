// The system's language (from the locale variables) and version (from uname).
#include "SysInfo.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/utsname.h>

namespace {

// Pairs a lower-case language code with its primary identifier; two codes may share one, as "nb"
// and "no" do.
struct LangEntry {
    const char* code;
    WORD primary;
};

// ISO 639-1 codes with their Windows primary language identifiers.
constexpr LangEntry kLanguages[] = {
    {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06},
    {"de", 0x07}, {"el", 0x08}, {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C},
    {"he", 0x0D}, {"hu", 0x0E}, {"is", 0x0F}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12},
    {"nl", 0x13}, {"nb", 0x14}, {"no", 0x14}, {"pl", 0x15}, {"pt", 0x16}, {"ro", 0x18},
    {"ru", 0x19}, {"hr", 0x1A}, {"sk", 0x1B}, {"sv", 0x1D}, {"th", 0x1E}, {"tr", 0x1F},
    {"uk", 0x22}, {"vi", 0x2A},
};

} // namespace

LANGID GetSystemDefaultLangID() {
    const char* locale = nullptr;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) {
            locale = v;
            break;
        }
    }
    // The "C." prefix also takes in names such as "C.UTF-8".
    if (!locale || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0 ||
        std::strncmp(locale, "C.", 2) == 0)
        return MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT);
    // language[_territory][.codeset][@modifier]
    std::string lang(locale, std::strcspn(locale, "_.@"));
    // The table is compared exactly, so capitals are folded first: "JA_JP.UTF-8" is cut to "JA",
    // becomes "ja", finds 0x11 and gives (1 << 10) | 0x11 = 0x0411.
    for (char& c : lang)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    for (const LangEntry& e : kLanguages)
        if (lang == e.code)
            return MAKELANGID(e.primary, SUBLANG_DEFAULT);
    // The sublanguage is still set, so the result is 0x0400 and not 0; compare PRIMARYLANGID of it
    // with LANG_NEUTRAL.
    return MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT);
}

BOOL GetVersionExA(OSVERSIONINFOA* info) {
    // The caller must leave the size field at the structure's size; otherwise nothing is written.
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA))
        return FALSE;
    info->dwMajorVersion = 10;
    info->dwMinorVersion = 0;
    info->dwBuildNumber = 0;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    // Zeroing the whole buffer leaves the text empty if uname fails, and keeps a final zero after
    // strncpy, which copies at most 127 characters and adds none when it cuts.
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    utsname u{};
    if (::uname(&u) == 0) {
        std::string text = std::string(u.sysname) + " " + u.release;
        std::strncpy(info->szCSDVersion, text.c_str(), sizeof info->szCSDVersion - 1);
    }
    return TRUE;
}
