// CFile on POSIX descriptors. Windows share modes have no counterpart here: other processes
// are never locked out, which the readers and writers of this program do not rely on.
#include "File.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Groups errno values into the coarser causes of CFileException. Numbers not listed become
// genericException; Open and Throw store the original number beside the cause.
int CFileException::OsErrorToException(LONG osError) {
    switch (osError) {
    case 0:
        return none;
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return accessDenied;
    case EBADF:
        return invalidFile;
    case EINVAL:
    case ESPIPE:
        return badSeek;
    case EIO:
        return hardIO;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return diskFull;
    default:
        return genericException;
    }
}

// Throws a heap-allocated exception, to be caught by pointer. The destructor does not run after
// that, but a failed Open leaves no descriptor behind.
CFile::CFile(LPCTSTR fileName, UINT openFlags) {
    CFileException e;
    if (!Open(fileName, openFlags, &e))
        throw new CFileException(e);
}

CFile::~CFile() {
    // Abort rather than Close, because Close can throw and a destructor must not.
    Abort();
}

BOOL CFile::Open(LPCTSTR fileName, UINT openFlags, CFileException* pError) {
    // Reusing an open object drops its previous file first, without reporting errors from closing
    // it.
    Abort();
    m_strFileName = fileName;
    int flags = O_CLOEXEC;
    switch (openFlags & 3) {
    case modeWrite:
        flags |= O_WRONLY;
        break;
    case modeReadWrite:
        flags |= O_RDWR;
        break;
    default:
        flags |= O_RDONLY;
        break;
    }
    if (openFlags & modeCreate) {
        flags |= O_CREAT;
        // Truncation is tied to modeCreate: without that flag an existing file keeps its contents,
        // and a missing one is an error.
        if (!(openFlags & modeNoTruncate))
            flags |= O_TRUNC;
    }
    int err = 0;
    // A null or empty name is treated as a missing file without calling open. Setting err here
    // keeps the next step from reading a stale errno.
    int fd = fileName && *fileName ? ::open(fileName, flags, 0666) : (err = ENOENT, -1);
    if (fd < 0 && err == 0)
        err = errno;
    if (fd >= 0) {
        struct stat st {};
        // POSIX lets a directory be opened for reading, so it is refused here and reported as
        // accessDenied. The error is saved before close, which could change errno.
        if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
            err = S_ISDIR(st.st_mode) ? EISDIR : errno;
            ::close(fd);
            fd = -1;
        }
    }
    // The object stays closed, since m_fd is still -1 from Abort. The reason is available only
    // through pError.
    if (fd < 0) {
        if (pError) {
            pError->m_cause = CFileException::OsErrorToException(err);
            pError->m_lOsError = err;
            pError->m_strFileName = fileName;
        }
        return FALSE;
    }
    m_fd = fd;
    return TRUE;
}

// Writing to a file opened for reading gives EBADF with a valid m_fd, hence accessDenied; using a
// closed file gives invalidFile.
void CFile::Throw(int osError) const {
    // An open file refused a transfer in a direction it was not opened for.
    const int cause = osError == EBADF && m_fd >= 0 ? CFileException::accessDenied
                                                    : CFileException::OsErrorToException(osError);
    throw new CFileException(cause, osError, m_strFileName);
}

// Repeats short or interrupted reads until count bytes have arrived, so a smaller result means the
// end of the file. An error throws, and the number of bytes already read is lost.
UINT CFile::Read(void* buffer, UINT count) {
    if (m_fd < 0)
        Throw(EBADF);
    auto* p = static_cast<char*>(buffer);
    UINT done = 0;
    while (done < count) {
        ssize_t n = ::read(m_fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Throw(errno);
        }
        if (n == 0)
            break;
        done += static_cast<UINT>(n);
    }
    return done;
}

// Returns only after all bytes are written. If it throws, part of the data may already be in the
// file.
void CFile::Write(const void* buffer, UINT count) {
    if (m_fd < 0)
        Throw(EBADF);
    const auto* p = static_cast<const char*>(buffer);
    UINT done = 0;
    while (done < count) {
        ssize_t n = ::write(m_fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Throw(errno);
        }
        // No progress and no error is reported as a full disk; without this the loop might never
        // end.
        if (n == 0)
            Throw(ENOSPC);
        done += static_cast<UINT>(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
    if (m_fd < 0)
        Throw(EBADF);
    // Any origin other than current or end counts from the beginning.
    int whence = from == current ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
    off_t pos = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    if (pos < 0)
        Throw(errno);
    return static_cast<ULONGLONG>(pos);
}

ULONGLONG CFile::GetPosition() const {
    if (m_fd < 0)
        Throw(EBADF);
    // Seeking by 0 from the current position reports it without moving.
    off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
    if (pos < 0)
        Throw(errno);
    return static_cast<ULONGLONG>(pos);
}

ULONGLONG CFile::GetLength() const {
    if (m_fd < 0)
        Throw(EBADF);
    struct stat st {};
    // Asking for the file status leaves the read and write position alone.
    if (::fstat(m_fd, &st) != 0)
        Throw(errno);
    return static_cast<ULONGLONG>(st.st_size);
}

void CFile::Close() {
    if (m_fd < 0)
        return;
    int fd = m_fd;
    // Cleared before closing, so that if Throw follows, the object already counts as closed and
    // the destructor does not close the same number again.
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        Throw(errno);
}

// Ignores errors from close and may be called repeatedly.
void CFile::Abort() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}
