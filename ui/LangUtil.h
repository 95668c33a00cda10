// The system's language and version, as the toolkit tests them.
#pragma once

// True when the system's language is Japanese, whatever the sublanguage. On this platform that
// is the process's language (core/Language.h), the one rule every text of the program follows.
bool IsJapaneseSystem();

// True when the OS version is 5.1 or later. This platform reports 10.0, so it is true.
bool IsWinXPOrLater();
// The version rule alone: major above 5, or 5 with minor at least 1.
bool IsWinXPOrLaterVersion(unsigned major, unsigned minor);
