// The output writer: a file is written beside its target and takes its name only when complete;
// what is not a regular file is written directly, and a FIFO's reader is waited for in slices.
#include "OutputFile.h"

#include "PathClash.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_bUnnamed{true};
constexpr long kReaderWaitNs = 50'000'000; // between two tries to open a FIFO without a reader
constexpr int kRoomWaitMs = 50;            // between two looks at the stop while a pipe is full

// A hidden name beside the file that no other writer picks: ".<name>.<16 hex digits>", with the
// file's name shortened so that the whole stays within a file name's limit.
std::string TemporaryName(const std::string& name) {
    std::uint64_t r = 0;
    if (getrandom(&r, sizeof r, 0) != static_cast<ssize_t>(sizeof r)) {
        static std::atomic<std::uint64_t> counter{0};
        r = (static_cast<std::uint64_t>(getpid()) << 32) ^ ++counter ^
            reinterpret_cast<std::uintptr_t>(&r);
    }
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%016llx", static_cast<unsigned long long>(r));
    return "." + name.substr(0, 200) + suffix;
}

// Gives the unnamed file behind fd the name in folder (fails with EEXIST when it is taken).
bool LinkUnnamed(int fd, int folder, const std::string& name) {
    char proc[32];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    if (linkat(AT_FDCWD, proc, folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    return linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0; // without /proc
}

// Unnamed files are used where they can be named later: through /proc or with the privilege.
bool UnnamedCanBeLinked() {
    static const bool can = access("/proc/self/fd", X_OK) == 0 || geteuid() == 0;
    return can;
}

bool IsFifo(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISFIFO(st.st_mode);
}

} // namespace

COutputFile::~COutputFile() {
    Abandon();
}

void COutputFile::UseUnnamedTemporaries(bool use) {
    g_bUnnamed = use;
}

bool COutputFile::Open(const char* path) {
    Abandon();
    m_bStopped = false;
    const PathTarget target = FollowPath(path);
    switch (target.kind) {
    case PathTarget::Error:
        return false;
    case PathTarget::Special:
        if (m_bSettings || m_bTemporaryOnly) {
            errno = S_ISDIR(target.st.st_mode) ? EISDIR : EINVAL;
            return false;
        }
        return OpenDirect(path, false);
    case PathTarget::Regular:
    case PathTarget::Missing:
        break;
    }
    if (OpenTemporary(target))
        return true;
    if (m_bSettings || m_bTemporaryOnly || (errno != EACCES && errno != EPERM))
        return false;
    // A folder that takes no new file may still hold a writable file: written in place.
    return OpenDirect(path, true);
}

bool COutputFile::OpenDirect(const char* path, bool create) {
    // Never created where something else stood: a device or pipe at path is written, not
    // replaced. O_NONBLOCK makes a FIFO without a reader fail (ENXIO) instead of waiting.
    const int flags =
        O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | (create ? O_CREAT : 0);
    for (;;) {
        m_fd = open(path, flags, static_cast<mode_t>(m_nNewMode));
        if (m_fd >= 0)
            break;
        if (errno == EINTR)
            continue;
        if (errno != ENXIO)
            return false;
        if (!IsFifo(path)) { // ENXIO of something else (a socket, a missing device)
            errno = ENXIO;
            return false;
        }
        if (m_pStop && m_pStop->load() != 0) {
            m_bStopped = true;
            errno = EINTR;
            return false;
        }
        const timespec wait{0, kReaderWaitNs};
        nanosleep(&wait, nullptr);
    }
    // The open made a file description of its own (a pipe's or terminal's too, through
    // /proc/self/fd): its flags are no other process's. A pipe, FIFO, socket or terminal stays
    // non-blocking, so that a reader that stops reading cannot hold a write beyond a stop;
    // other files' writes wait for a slow device as a blocking file's do.
    struct stat st;
    m_bWaits = fstat(m_fd, &st) == 0 &&
               (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || isatty(m_fd) != 0);
    if (!m_bWaits) {
        const int status = fcntl(m_fd, F_GETFL);
        if (status >= 0)
            (void)fcntl(m_fd, F_SETFL, status & ~O_NONBLOCK);
    }
    return true;
}

bool COutputFile::OpenTemporary(const PathTarget& target) {
    const bool replacing = target.kind == PathTarget::Regular;
    // A file that may not be written stays refused, although its folder would take a new one.
    if (replacing && faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0)
        return false;
    m_strName = PathLeaf(target.path);
    m_nFolder = open(PathFolder(target.path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_nFolder < 0)
        return false;
    // The mode of a new file (the new mode less the umask) comes from the open itself.
    const mode_t mode = static_cast<mode_t>(m_nNewMode);
    // A file written only through a temporary may be read back before it is placed.
    const int access = m_bTemporaryOnly ? O_RDWR : O_WRONLY;
    int fd = -1;
    if (g_bUnnamed && UnnamedCanBeLinked()) {
        fd = openat(m_nFolder, ".", O_TMPFILE | access | O_CLOEXEC, mode);
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            Discard();
            return false;
        }
    }
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        m_strTemp = TemporaryName(m_strName);
        fd = openat(m_nFolder, m_strTemp.c_str(), access | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            m_strTemp.clear();
            if (errno != EEXIST)
                break;
        }
    }
    if (fd < 0) {
        Discard();
        return false;
    }
    if (replacing) {
        // The replaced file's owner where that is allowed, and its permission bits.
        if (target.st.st_uid != geteuid() || target.st.st_gid != getegid())
            (void)!fchown(fd, target.st.st_uid, target.st.st_gid);
        (void)!fchmod(fd, target.st.st_mode & 07777);
    }
    m_fd = fd;
    m_bTemporary = true;
    return true;
}

bool COutputFile::Write(const void* data, std::size_t size) {
    if (m_bStopped) {
        errno = EINTR;
        return false;
    }
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(m_fd, at, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN && m_bWaits && WaitForRoom())
                continue;
            return false;
        }
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool COutputFile::WaitForRoom() {
    for (;;) {
        if (m_pStop && m_pStop->load() != 0 && (!m_stopTest || m_stopTest())) {
            m_bStopped = true;
            errno = EINTR;
            return false;
        }
        pollfd out{m_fd, POLLOUT, 0};
        // Room, or an error or hang-up that the next write reports.
        const int ready = poll(&out, 1, kRoomWaitMs);
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

bool COutputFile::Commit() {
    if (m_fd < 0) {
        errno = EBADF;
        return false;
    }
    const int fd = m_fd;
    m_fd = -1;
    m_bWaits = false;
    if (!m_bTemporary)
        return close(fd) == 0;
    bool ok = !m_bSettings || fsync(fd) == 0;
    int err = errno;
    // An unnamed file is named through a descriptor kept beyond the checked close.
    const int kept = ok && m_strTemp.empty() ? dup(fd) : -1;
    if (ok && m_strTemp.empty() && kept < 0) {
        ok = false;
        err = errno;
    }
    if (close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && !Place(kept)) {
        ok = false;
        err = errno;
    }
    if (kept >= 0)
        close(kept);
    if (ok && m_bSettings) {
        // The new name itself reaches the disk with the folder.
        const int folder = openat(m_nFolder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            (void)fsync(folder);
            close(folder);
        }
    }
    Discard();
    errno = err;
    return ok;
}

bool COutputFile::Place(int unnamed) {
    // Only a regular file (or nothing) at the name is replaced: a device, pipe or folder that
    // came there since the open stays.
    struct stat st;
    if (fstatat(m_nFolder, m_strName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(st.st_mode)) {
        errno = EEXIST;
        return false;
    }
    if (!m_strTemp.empty()) {
        if (renameat(m_nFolder, m_strTemp.c_str(), m_nFolder, m_strName.c_str()) != 0)
            return false;
        m_strTemp.clear(); // it is the file now
        return true;
    }
    if (LinkUnnamed(unnamed, m_nFolder, m_strName))
        return true;
    if (errno != EEXIST)
        return false;
    // A file of that name is replaced in one step: named aside first, then renamed over it.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string aside = TemporaryName(m_strName);
        if (!LinkUnnamed(unnamed, m_nFolder, aside)) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        if (renameat(m_nFolder, aside.c_str(), m_nFolder, m_strName.c_str()) == 0)
            return true;
        const int err = errno;
        unlinkat(m_nFolder, aside.c_str(), 0);
        errno = err;
        return false;
    }
    return false;
}

void COutputFile::Abandon() {
    const int err = errno;
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
    m_bWaits = false;
    if (m_bTemporary)
        Discard();
    errno = err;
}

bool COutputFile::WriteWhole(const char* path, const void* data, std::size_t size) {
    if (Open(path) && Write(data, size) && Commit())
        return true;
    Abandon(); // keeps errno
    return false;
}

void COutputFile::Discard() {
    const int err = errno;
    if (m_nFolder >= 0) {
        if (!m_strTemp.empty())
            unlinkat(m_nFolder, m_strTemp.c_str(), 0);
        close(m_nFolder);
    }
    m_nFolder = -1;
    m_strName.clear();
    m_strTemp.clear();
    m_bTemporary = false;
    errno = err;
}
