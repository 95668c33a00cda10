// CFile: binary file access with the framework's open modes, raising CFileException* on errors.
#pragma once

#include "AfxString.h"
#include "AfxTypes.h"

#include <cstdint>

using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;

// Base of the framework's exceptions; thrown by pointer and released with Delete().
class CException {
public:
    virtual ~CException() = default;
    void Delete() { delete this; }
};

class CFileException : public CException {
public:
    enum {
        none = 0,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };

    CFileException(int cause = none, LONG osError = 0, const char* fileName = nullptr)
        : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}

    // The cause for an errno value.
    static int OsErrorToException(LONG osError);

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    // Opens at once; throws CFileException* on failure.
    CFile(LPCTSTR fileName, UINT openFlags);
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Returns FALSE (and fills pError when given) instead of throwing. A directory is not a file.
    virtual BOOL Open(LPCTSTR fileName, UINT openFlags, CFileException* pError = nullptr);
    // Returns the bytes read, fewer at the end of the file; throws on an I/O error.
    virtual UINT Read(void* buffer, UINT count);
    // Writes every byte or throws (a full disk included).
    virtual void Write(const void* buffer, UINT count);
    // Returns the new position; throws on an invalid position.
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    ULONGLONG SeekToBegin() { return Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    // Closes; throws when the system reports that buffered data could not be written.
    virtual void Close();
    // Closes without throwing.
    virtual void Abort();
    CString GetFilePath() const { return m_strFileName; }
    bool IsOpen() const { return m_fd >= 0; }

private:
    [[noreturn]] void Throw(int osError) const;

    int m_fd = -1;
    CString m_strFileName;
};
