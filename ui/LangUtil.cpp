// Whether the system speaks Japanese, and the system version tests.
#include "LangUtil.h"

#include "Language.h"
#include "SysInfo.h"

bool IsJapaneseSystem() {
    return ProcessLanguage() == Language::Japanese;
}

bool IsWinXPOrLaterVersion(unsigned major, unsigned minor) {
    return major > 5 || (major == 5 && minor >= 1);
}

bool IsWinXPOrLater() {
    OSVERSIONINFOA info;
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    if (!GetVersionExA(&info))
        return false;
    return IsWinXPOrLaterVersion(info.dwMajorVersion, info.dwMinorVersion);
}
