// The per-user settings store behind the application's profile functions.
//
// Values live in $XDG_CONFIG_HOME/<key name>/<application name>.conf (XDG_CONFIG_HOME defaults to
// ~/.config), one INI section per profile section, one "name=value" line per value, names
// compared without regard to ASCII case as in the registry. The key name is a path below the
// store: '\' and '/' both separate levels, empty and "." levels are dropped (so a leading '/'
// cannot make it absolute), and a key name with a ".." level is refused. With a refused key or
// application name, or before SetKey, reads give the defaults and writes fail.
//
// A damaged file (too large, control characters, bytes that are not UTF-8) still gives the values
// of its intact lines; before it is first replaced it is kept as <file>.bad. A file that cannot
// be read, or is no regular file, is never replaced: reads give the defaults and writes fail. A
// file without write permission is left as it is. A symbolic link at the file's place is
// followed, and the file it leads to is replaced in its own folder.
#pragma once

#include "AfxString.h"
#include "AfxTypes.h"

#include <string>

class CProfileStore {
public:
    // Selects the file; an empty key name puts it directly in the store folder. The store
    // folder is resolved from the environment now, not at each access.
    void SetKey(const CString& keyName, const CString& appName);

    // The stored value, or def when it is missing, not a whole number in the 32-bit range, or
    // the file is missing or unreadable.
    int GetInt(const char* section, const char* entry, int def);
    // Writes the value, replacing the file atomically under a lock on its folder (so programs
    // writing at the same time lose no value); TRUE also when it was already stored.
    BOOL WriteInt(const char* section, const char* entry, int value);

    // Full path of the settings file, empty while the store is not usable.
    const std::string& GetFilePath() const { return m_path; }

    // The key name as a relative folder path ("" for the store folder itself); false for a key
    // name that is refused.
    static bool KeyNameToFolder(const CString& keyName, std::string& folder);
    // The store folder: $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config.
    static std::string StoreFolder();

private:
    std::string m_folder; // folder of the file, created on the first write
    std::string m_path;
};
