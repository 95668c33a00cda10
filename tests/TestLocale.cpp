// Linked into every test program: the language of the texts set to Japanese before main (before
// any thread) whatever the caller's locale, so that the tests and the programs they start show
// the texts as specified. LANGUAGE=ja decides the rule; LC_MESSAGES=C keeps the C library's own
// messages (strerror's reasons) in English, which glibc gives under C whatever LANGUAGE says,
// and the other categories stay C.UTF-8. Tests of the English texts, and of the Japanese ones
// under ja_JP.UTF-8 itself, give the programs they start an environment of their own.
#include <cstdlib>

namespace {
[[maybe_unused]] const bool kJapanese = [] {
    unsetenv("LC_ALL");
    setenv("LANGUAGE", "ja", 1);
    setenv("LC_MESSAGES", "C", 1);
    setenv("LANG", "C.UTF-8", 1);
    return true;
}();
} // namespace
