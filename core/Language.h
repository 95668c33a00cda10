// The language of the program's texts, chosen once by the rule glibc uses for messages.
#pragma once

enum class Language { Japanese, English };

// The first of LANGUAGE (its first entry), LC_ALL, LC_MESSAGES and LANG that is set and not
// empty decides: Japanese when it names ja (ja, ja_JP, ja_JP.UTF-8, ...), English otherwise,
// C and POSIX included; English when none is set.
Language LanguageFromEnvironment();

// The language of this process: LanguageFromEnvironment() at first use, or what
// SetProcessLanguage chose (tests and a command-line choice).
Language ProcessLanguage();
void SetProcessLanguage(Language language);

// Picks the text of the process's language.
inline const char* Localized(const char* japanese, const char* english) {
    return ProcessLanguage() == Language::Japanese ? japanese : english;
}
