// The table writer: a table is written beside its file and takes its name only when complete.
#include "TextTableRW.h"

#include "PathClash.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace {

constexpr std::size_t kStreamBuffer = std::size_t(1) << 20;
std::atomic<bool> g_bUnnamed{true};

// A hidden name beside the table that no other writer picks: ".<name>.<16 hex digits>", with the
// table's name shortened so that the whole stays within a file name's limit.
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

} // namespace

CTextTableRW::~CTextTableRW() {
    // Closed here, while the stream buffer still exists (the base would close it later).
    Abandon();
}

void CTextTableRW::UseUnnamedTemporaries(bool use) {
    g_bUnnamed = use;
}

FILE* CTextTableRW::OpenWrite(const char* path) {
    Abandon();
    const PathTarget target = FollowPath(path);
    if (target.kind == PathTarget::Regular || target.kind == PathTarget::Missing) {
        if (OpenTemporary(target)) {
            m_strPath = path;
        } else if (errno != EACCES && errno != EPERM) {
            return nullptr;
        }
        // A folder that takes no new file may still hold a writable table: written in place.
    }
    if (!m_fp && !CTextRW::OpenWrite(path))
        return nullptr;
    if (!m_buffer)
        m_buffer = std::make_unique<char[]>(kStreamBuffer);
    std::setvbuf(m_fp, m_buffer.get(), _IOFBF, kStreamBuffer);
    return m_fp;
}

bool CTextTableRW::OpenTemporary(const PathTarget& target) {
    const bool replacing = target.kind == PathTarget::Regular;
    // A table that may not be written stays refused, although its folder would take a new one.
    if (replacing && faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0)
        return false;
    m_strName = PathLeaf(target.path);
    m_nFolder = open(PathFolder(target.path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_nFolder < 0)
        return false;
    // The mode of a new file (0666 less the umask) comes from the open itself.
    int fd = -1;
    if (g_bUnnamed && UnnamedCanBeLinked()) {
        fd = openat(m_nFolder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            Discard();
            return false;
        }
    }
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        m_strTemp = TemporaryName(m_strName);
        fd = openat(m_nFolder, m_strTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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
    m_fp = fdopen(fd, "w");
    if (!m_fp) {
        const int err = errno;
        close(fd);
        Discard();
        errno = err;
        return false;
    }
    m_bTemporary = true;
    return true;
}

void CTextTableRW::WriteString(const char* text) {
    if (m_fp && text)
        fputs_unlocked(text, m_fp);
}

void CTextTableRW::WriteText(const char* text, std::size_t length) {
    if (m_fp)
        fwrite_unlocked(text, 1, length, m_fp);
}

bool CTextTableRW::HasError() const {
    return m_fp && ferror_unlocked(m_fp);
}

bool CTextTableRW::CloseChecked() {
    if (!m_fp)
        return false;
    FILE* fp = m_fp;
    m_fp = nullptr;
    m_strPath.clear();
    bool ok = !std::ferror(fp);
    // An unnamed file is named through its descriptor, kept beyond the stream's close.
    const int kept = m_bTemporary && m_strTemp.empty() ? dup(fileno(fp)) : -1;
    ok = std::fclose(fp) == 0 && ok;
    if (m_bTemporary) {
        ok = ok && (kept >= 0 || !m_strTemp.empty()) && Place(kept);
        if (kept >= 0)
            close(kept);
        Discard();
    }
    return ok;
}

bool CTextTableRW::Place(int unnamed) {
    if (!m_strTemp.empty()) {
        if (renameat(m_nFolder, m_strTemp.c_str(), m_nFolder, m_strName.c_str()) != 0)
            return false;
        m_strTemp.clear(); // it is the table now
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

void CTextTableRW::Abandon() {
    m_strPath.clear();
    if (m_fp) {
        std::fclose(m_fp);
        m_fp = nullptr;
    }
    if (m_bTemporary)
        Discard();
}

void CTextTableRW::Close() {
    Abandon();
}

void CTextTableRW::Discard() {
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
