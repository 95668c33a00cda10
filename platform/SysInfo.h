// The system's language and version, as the toolkit asks for them.
#pragma once

#include "AfxTypes.h"

using LANGID = WORD;
constexpr WORD LANG_NEUTRAL = 0x00;
constexpr WORD LANG_ENGLISH = 0x09;
constexpr WORD LANG_JAPANESE = 0x11;
constexpr WORD SUBLANG_DEFAULT = 0x01;
constexpr LANGID MAKELANGID(WORD primary, WORD sub) {
    return static_cast<LANGID>((sub << 10) | primary);
}
constexpr WORD PRIMARYLANGID(LANGID id) {
    return static_cast<WORD>(id & 0x3FF);
}

// The language of the user's locale settings, read anew at each call: the first non-empty of
// LC_ALL, LC_MESSAGES and LANG, as setlocale resolves the messages category ("ja_JP.UTF-8" is
// Japanese). Unset, "C" and "POSIX" are English (United States); a language without a Windows
// identifier here is LANG_NEUTRAL.
LANGID GetSystemDefaultLangID();

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize = 0;
    DWORD dwMajorVersion = 0;
    DWORD dwMinorVersion = 0;
    DWORD dwBuildNumber = 0;
    DWORD dwPlatformId = 0;
    char szCSDVersion[128] = {};
};
static_assert(sizeof(OSVERSIONINFOA) == 148);
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

// This platform offers what the Windows NT 10.0 interfaces the program asks about offer, and it
// reports that version; the build number is 0 and szCSDVersion names the Linux kernel
// ("Linux 6.1.0-..."). FALSE when the size field is not 148.
BOOL GetVersionExA(OSVERSIONINFOA* info);
