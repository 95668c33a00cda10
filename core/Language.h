// The language of the program's texts, chosen once by the rule glibc uses for messages.
#pragma once

#include <string>

enum class Language { Japanese, English };

// The first of LANGUAGE (its first entry), LC_ALL, LC_MESSAGES and LANG that is set and not
// empty decides: Japanese when it names ja (ja, ja_JP, ja_JP.UTF-8, ...), English otherwise,
// C and POSIX included; English when none is set.
Language LanguageFromEnvironment();

// The language of this process: LanguageFromEnvironment() at first use, or what
// SetProcessLanguage chose (tests and a command-line choice).
Language ProcessLanguage();
void SetProcessLanguage(Language language);

// A text of the code without Qt in the process's language: english itself, or under Japanese
// its translation from the message catalog of domain "quavio" (po/ja.po), english when the
// catalog lacks it. The pointer outlives the process's use of it.
const char* Tr(const char* english);

// The folder holding <lang>/LC_MESSAGES/quavio.mo: $QUAVIO_LOCALEDIR when set, else the
// build tree's or the installed one's, found from the program's own path.
std::string CatalogFolder();
