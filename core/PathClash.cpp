// Following output paths to the file they reach, and the clash check of a run's paths.
#include "PathClash.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

constexpr long kProcMagic = 0x9fa0; // PROC_SUPER_MAGIC
constexpr int kMaxLinks = 40;       // the kernel's own limit

// What a path names, for comparing: a regular file by its device and inode, a path not there
// yet by its text with the folder resolved. Anything else names nothing that can clash.
struct Identity {
    enum Kind { None, File, Text } kind = None;
    dev_t dev = 0;
    ino_t ino = 0;
    std::string text;

    bool operator==(const Identity& o) const {
        if (kind == None || kind != o.kind)
            return false;
        return kind == File ? dev == o.dev && ino == o.ino : text == o.text;
    }
};

Identity IdentityOf(const std::string& path) {
    Identity id;
    if (path.empty())
        return id;
    const PathTarget t = FollowPath(path.c_str());
    struct stat open {};
    // A link of /proc names the file that a descriptor has open.
    const bool openFile = t.kind == PathTarget::Special &&
                          (t.fd >= 0 ? (open = t.st, true) : stat(t.path.c_str(), &open) == 0);
    if (t.kind == PathTarget::Regular || (openFile && S_ISREG(open.st_mode))) {
        const struct stat& st = t.kind == PathTarget::Regular ? t.st : open;
        id.kind = Identity::File;
        id.dev = st.st_dev;
        id.ino = st.st_ino;
    } else if (t.kind == PathTarget::Missing) {
        id.kind = Identity::Text;
        char folder[PATH_MAX];
        if (realpath(PathFolder(t.path).c_str(), folder))
            id.text = std::string(folder) + "/" + PathLeaf(t.path);
        else // the folder is missing too: the path's own text, made absolute and normal
            id.text = std::filesystem::absolute(t.path).lexically_normal().string();
    }
    return id;
}

} // namespace

std::string PathFolder(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string PathLeaf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int PathDescriptor(const std::string& path) {
    const std::string own = "/proc/" + std::to_string(getpid()) + "/fd/"; // not kept: fork
    if (path == "/dev/stdin")
        return 0;
    if (path == "/dev/stdout")
        return 1;
    if (path == "/dev/stderr")
        return 2;
    for (const std::string& folder :
         {std::string("/proc/self/fd/"), std::string("/proc/thread-self/fd/"),
          std::string("/dev/fd/"), own}) {
        if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0)
            continue;
        const std::string number = path.substr(folder.size());
        if (number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos)
            return -1;
        return std::stoi(number);
    }
    return -1;
}

PathTarget FollowPath(const char* path) {
    PathTarget t;
    t.path = path ? path : "";
    if (t.path.empty()) {
        errno = ENOENT;
        return t;
    }
    for (int links = 0; links <= kMaxLinks; ++links) {
        // A descriptor of this process: the file it has open, whatever /proc shows of it.
        t.fd = PathDescriptor(t.path);
        if (t.fd >= 0) {
            // A descriptor of O_PATH (the batch program's stand-in for a closed one) takes no
            // write: as closed.
            const int status = fcntl(t.fd, F_GETFL);
            if (status >= 0 && (status & O_PATH) != 0)
                errno = EBADF;
            t.kind = status >= 0 && (status & O_PATH) == 0 && fstat(t.fd, &t.st) == 0
                         ? PathTarget::Special
                         : PathTarget::Error;
            return t;
        }
        if (lstat(t.path.c_str(), &t.st) != 0) {
            t.kind = errno == ENOENT && !PathLeaf(t.path).empty() ? PathTarget::Missing
                                                                  : PathTarget::Error;
            return t;
        }
        if (!S_ISLNK(t.st.st_mode)) {
            t.kind = S_ISREG(t.st.st_mode) ? PathTarget::Regular : PathTarget::Special;
            return t;
        }
        const std::string folder = PathFolder(t.path);
        struct statfs fs;
        if (statfs(folder.c_str(), &fs) == 0 && fs.f_type == kProcMagic) {
            t.kind = PathTarget::Special;
            return t;
        }
        char target[PATH_MAX];
        const ssize_t n = readlink(t.path.c_str(), target, sizeof target);
        if (n < 0 || n == static_cast<ssize_t>(sizeof target)) {
            if (n >= 0)
                errno = ENAMETOOLONG;
            t.kind = PathTarget::Error;
            return t;
        }
        const std::string next(target, static_cast<std::size_t>(n));
        t.path = next.front() == '/' ? next : folder + "/" + next;
    }
    errno = ELOOP;
    t.kind = PathTarget::Error;
    return t;
}

PathClash FindPathClash(const std::string& input, const std::vector<std::string>& tables) {
    std::vector<Identity> ids;
    ids.reserve(tables.size() + 1);
    ids.push_back(IdentityOf(input));
    for (const std::string& table : tables)
        ids.push_back(IdentityOf(table));
    PathClash clash;
    for (std::size_t b = 1; b < ids.size(); ++b) {
        for (std::size_t a = 0; a < b; ++a) {
            if (ids[a] == ids[b]) {
                clash.found = true;
                clash.first = static_cast<int>(a) - 1;
                clash.second = static_cast<int>(b) - 1;
                return clash;
            }
        }
    }
    return clash;
}
