// An INI file by path: an old one removed by CreateNew, entries through the profile functions.
#include "IniCreate.h"

#include "FileAttr.h"
#include "Ini.h"

// Keeps one path in m_strPath, which the read and write calls pass to the profile functions, so
// CreateNew or SetPath has to come before them. CreateNew stores the path before touching the
// file, so it stays set even when the deletion fails. The file itself is not created here.
BOOL CIniCreate::CreateNew(const CString& path) {
    m_strPath = path;
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    if (!SetFileAttributesA(path, FILE_ATTRIBUTE_ARCHIVE))
        return TRUE;
    // The result is inverted: a successful delete gives FALSE.
    return DeleteFileA(path) ? FALSE : TRUE;
}

BOOL CIniCreate::WriteInt(const CString& section, const CString& key, int value) {
    CString text;
    text.Format("%d", value);
    return WriteString(section, key, text);
}

BOOL CIniCreate::WriteString(const CString& section, const CString& key, const CString& value) {
    return WritePrivateProfileStringA(section, key, value, m_strPath);
}

void CIniCreate::SetPath(const CString& path) {
    m_strPath = path;
}

UINT CIniCreate::GetInt(const CString& section, const CString& key, int def) {
    return GetPrivateProfileIntA(section, key, def, m_strPath);
}

CString CIniCreate::GetString(const CString& section, const CString& key, const CString& def) {
    char buffer[MAX_PATH] = {};
    // The buffer size bounds the copy, so a longer value is cut and still ends in a terminator.
    GetPrivateProfileStringA(section, key, def, buffer, sizeof buffer, m_strPath);
    return CString(buffer);
}
