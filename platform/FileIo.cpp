// Whole-file reads with a result for any path; replacement through the output writer.
#include "FileIo.h"

#include "OutputFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quavio {

namespace {

// Owns the descriptor, so each early return in ReadWholeFile closes it.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

FileReadResult ReadWholeFile(const std::string& path, std::string& text, std::size_t maxBytes) {
    text.clear();
    Fd f;
    // O_NONBLOCK lets the open of a FIFO return without waiting for a writer; O_NOCTTY keeps a
    // terminal from becoming the controlling one. The type is then checked by fstat on the open
    // descriptor, so the check and the reads concern the same file.
    f.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (f.fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? FileReadResult::Missing
                                                   : FileReadResult::Unusable;
    struct stat st {};
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<unsigned long long>(st.st_size) > maxBytes)
        return FileReadResult::Unusable;
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            text.clear();
            return FileReadResult::Unusable;
        }
        if (n == 0)
            break;
        text.append(buf, static_cast<size_t>(n));
        // The file can grow after fstat, so the limit is checked again on what was really read.
        if (text.size() > maxBytes) {
            text.clear();
            return FileReadResult::Unusable;
        }
    }
    return FileReadResult::Ok;
}

bool WriteFileAtomically(const std::string& path, std::string_view data, unsigned newMode) {
    COutputFile out;
    out.SetSettingsFile(true);
    out.SetNewMode(newMode);
    return out.WriteWhole(path.c_str(), data.data(), data.size());
}

bool MakeFolders(const std::string& path, unsigned mode) {
    if (path.empty())
        return false;
    // Starting at 1 skips a leading slash: "/a/b" makes "/a", then "/a/b".
    for (size_t pos = 1;; ++pos) {
        pos = path.find('/', pos);
        std::string part = path.substr(0, pos);
        if (::mkdir(part.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST)
            return false;
        if (pos == std::string::npos)
            break;
    }
    // mkdir also reports EEXIST for a plain file, so this last look decides whether a folder is
    // really there.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace quavio
