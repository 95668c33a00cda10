// In-memory stand-in for the profile store, used only when Profile.h is not part of the build.
#pragma once

#include <map>
#include <string>

#include "AfxString.h"
#include "AfxTypes.h"

// Keeps integer settings in a map that lives as long as the object, so nothing outlasts it. SetKey
// sets the prefix under which later reads and writes look, so values written before it are not
// found after a change.
class CProfileStore {
public:
    void SetKey(const CString& keyName, const CString& appName) {
        m_prefix = keyName.str() + "/" + appName.str() + "/";
    }
    int GetInt(const char* section, const char* entry, int def) {
        auto it = m_values.find(Name(section, entry));
        return it == m_values.end() ? def : it->second;
    }
    BOOL WriteInt(const char* section, const char* entry, int value) {
        m_values[Name(section, entry)] = value;
        return TRUE;
    }

private:
    // A null section or entry counts as empty text.
    std::string Name(const char* section, const char* entry) const {
        return m_prefix + (section ? section : "") + "/" + (entry ? entry : "");
    }
    std::string m_prefix;
    std::map<std::string, int> m_values;
};
