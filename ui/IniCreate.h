// An INI file named by its path, read and written through the private profile functions.
#pragma once

#include "AfxString.h"
#include "AfxTypes.h"

class CIniCreate {
public:
    CIniCreate() = default;
    virtual ~CIniCreate() = default;

    // Stores the path and deletes the file there, after making it writable (read-only cleared).
    // Returns TRUE only when that failed (also for a folder at the path, which is not deleted);
    // FALSE when there was no file or it was deleted.
    virtual BOOL CreateNew(const CString& path);
    // The value as "%d", through WriteString, so that a derived class's WriteString is used.
    virtual BOOL WriteInt(const CString& section, const CString& key, int value);
    virtual BOOL WriteString(const CString& section, const CString& key, const CString& value);
    // Stores the path; touches no file.
    virtual void SetPath(const CString& path);
    virtual UINT GetInt(const CString& section, const CString& key, int def);
    // The value, at most 259 characters (a buffer of 260 with the terminator).
    virtual CString GetString(const CString& section, const CString& key, const CString& def);

    CString m_strPath;
};
