// Linked into every test program: the locale of the Japanese texts, set before main (before any
// thread) whatever the caller's, so that the tests and the programs they start see the texts as
// specified. A test of the English texts chooses English itself (SetProcessLanguage, or the
// environment of a program it starts).
#include <cstdlib>
#include <initializer_list>

namespace {
[[maybe_unused]] const bool kJapanese = [] {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        unsetenv(name);
    setenv("LANG", "ja_JP.UTF-8", 1);
    return true;
}();
} // namespace
