// The per-user settings store: one file per application, atomic writes, damaged files kept aside
// under numbered names.
#include "Profile.h"

#include "FileIo.h"
#include "IniDocument.h"
#include "PathClash.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace {

using quavio::CIniDocument;

// A settings file of ours is a few hundred bytes; a larger one counts as damaged.
constexpr std::size_t kSoundBytes = 1u << 20;
// Of a damaged file no more than this is read.
constexpr std::size_t kReadBytes = 8u << 20;

enum class Load {
    Missing,    // nothing at the place: written afresh
    Sound,      // read as it is
    Damaged,    // its intact lines were read; the file is kept aside before it is replaced
    Unreadable, // no permission or a read error: left alone, reads give the defaults
    NotAFile,   // a folder, FIFO or device: left alone, reads give the defaults
};

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

// Reads up to kReadBytes of the regular file at path; never blocks on a FIFO or device.
Load ReadProfileBytes(const std::string& path, std::string& bytes, bool& whole) {
    bytes.clear();
    whole = false;
    Fd f;
    f.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (f.fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? Load::Missing : Load::Unreadable;
    struct stat st {};
    if (::fstat(f.fd, &st) != 0)
        return Load::Unreadable;
    if (!S_ISREG(st.st_mode))
        return Load::NotAFile;
    char buf[16384];
    while (bytes.size() < kReadBytes) {
        ssize_t n = ::read(f.fd, buf, std::min(sizeof buf, kReadBytes - bytes.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Load::Unreadable;
        if (n == 0) {
            whole = true;
            break;
        }
        bytes.append(buf, static_cast<size_t>(n));
    }
    return bytes.size() > kSoundBytes ? Load::Damaged : Load::Sound;
}

// Text as this store writes and a user edits it: UTF-8 without control characters but tab and
// line ends.
bool IsCleanText(std::string_view text, bool lineEndsToo) {
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && u != '\t' && !(lineEndsToo && (u == '\r' || u == '\n'))) || u == 0x7F)
            return false;
    }
    return quavio::IsUtf8(text);
}

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Of a damaged text, the lines a lookup reaches, where they are intact: the first section of each
// name and the first key of each name in it, up to the size of a sound file. A section header
// behind stray bytes ("\xff\xfe[data]") still counts; comments and lines without a section are
// dropped.
std::string Salvage(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::string out;
    std::unordered_set<std::string> sections, keys;
    bool reached = false; // inside the first section of its name
    while (!text.empty()) {
        const size_t end = quavio::FindLineEnd(text, 0);
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        std::string_view name, value;
        CIniDocument::LineKind kind = CIniDocument::ClassifyLine(line, name, value);
        if (kind == CIniDocument::LineKind::Other && line.find('[') == std::string_view::npos)
            continue; // comments and other text are dropped unread
        if (!IsCleanText(line, false)) {
            const size_t open = line.rfind('[');
            line = open == std::string_view::npos ? std::string_view()
                                                  : quavio::TrimBlanks(line.substr(open));
            if (line.empty() || line.back() != ']' || !IsCleanText(line, false))
                continue;
            kind = CIniDocument::ClassifyLine(line, name, value);
        }
        switch (kind) {
        case CIniDocument::LineKind::Section:
            reached = sections.insert(LowerAscii(name)).second;
            keys.clear();
            break;
        case CIniDocument::LineKind::Key:
            if (!reached || !keys.insert(LowerAscii(name)).second)
                continue;
            break;
        case CIniDocument::LineKind::Other:
            continue;
        }
        if (!reached)
            continue;
        if (out.size() + line.size() + 1 > kSoundBytes)
            break;
        out += line;
        out += '\n';
    }
    return out;
}

// Loads the settings file. A file that is too large, or holds control characters or bytes that
// are not UTF-8, is damaged: only its intact lines are read.
Load LoadProfile(const std::string& path, CIniDocument& doc, std::string& bytes, bool& whole) {
    Load load = ReadProfileBytes(path, bytes, whole);
    if (load == Load::Sound && !IsCleanText(bytes, true))
        load = Load::Damaged;
    if (load == Load::Sound)
        doc.Parse(bytes);
    else if (load == Load::Damaged)
        doc.Parse(Salvage(bytes));
    return load;
}

// How many damaged files are kept: <file>.bad, <file>.bad.1 ... <file>.bad.4.
constexpr int kKeptDamaged = 5;

// Keeps the damaged file under the first free name of <file>.bad, <file>.bad.1 ...; the copies
// kept from earlier damages stay as they are, and once every name is taken a further damaged
// file is not kept (the settings are repaired all the same). A second name for the file costs
// nothing; where the file system has no hard links, the bytes are copied when they were read
// whole. A file already kept under one of the names is not kept again.
bool KeepDamagedFile(const std::string& file, const std::string& bytes, bool whole) {
    struct stat self {};
    if (::stat(file.c_str(), &self) != 0)
        return false;
    for (int i = 0; i < kKeptDamaged; ++i) {
        const std::string bad = file + ".bad" + (i ? "." + std::to_string(i) : std::string());
        if (::link(file.c_str(), bad.c_str()) == 0)
            return true;
        struct stat kept {};
        if (errno != EEXIST)
            return whole && ::lstat(bad.c_str(), &kept) != 0 &&
                   quavio::WriteFileAtomically(bad, bytes, 0600);
        if (::lstat(bad.c_str(), &kept) == 0 && kept.st_dev == self.st_dev &&
            kept.st_ino == self.st_ino)
            return true;
    }
    return true;
}

bool ParseInt(const std::string& text, int& out) {
    if (text.empty())
        return false;
    size_t i = 0;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        i = 1;
    }
    if (i == text.size())
        return false;
    long long n = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        n = n * 10 + (text[i] - '0');
        if (n > 0xFFFFFFFFll)
            return false;
    }
    if (negative) {
        if (n > -static_cast<long long>(INT_MIN))
            return false;
        out = static_cast<int>(-n);
    } else {
        // A stored DWORD above INT_MAX reads as the int of the same bits, as GetProfileInt does.
        out = static_cast<int>(static_cast<unsigned int>(n));
    }
    return true;
}

// Holds an exclusive lock on a folder, so that two programs updating the same file one value at
// a time do not lose each other's values.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder) {
        m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FolderLock() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_fd = -1;
};

// A settings file that this user may not write, or that no one may by its mode.
bool IsPinned(const std::string& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) != 0 || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
           ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0;
}

bool IsFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

} // namespace

bool CProfileStore::KeyNameToFolder(const CString& keyName, std::string& folder) {
    folder.clear();
    const std::string& key = keyName.str();
    size_t pos = 0;
    while (pos <= key.size()) {
        size_t end = key.find_first_of("/\\", pos);
        if (end == std::string::npos)
            end = key.size();
        std::string part = key.substr(pos, end - pos);
        if (part == "..")
            return false;
        if (!part.empty() && part != ".") {
            if (!folder.empty())
                folder += '/';
            folder += part;
        }
        pos = end + 1;
    }
    return true;
}

std::string CProfileStore::StoreFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    std::string home;
    const char* env = std::getenv("HOME");
    if (env && env[0] == '/') {
        home = env;
    } else {
        std::vector<char> buf(16384);
        passwd pw{};
        passwd* result = nullptr;
        if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result &&
            result->pw_dir && result->pw_dir[0] == '/')
            home = result->pw_dir;
    }
    if (home.empty())
        return std::string();
    return home + "/.config";
}

void CProfileStore::SetKey(const CString& keyName, const CString& appName) {
    m_folder.clear();
    m_path.clear();
    std::string sub;
    std::string root = StoreFolder();
    if (root.empty() || !KeyNameToFolder(keyName, sub) || !IsFileName(appName.str()))
        return;
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    m_folder = sub.empty() ? root : root + "/" + sub;
    m_path = m_folder + "/" + appName.str() + ".conf";
}

int CProfileStore::GetInt(const char* section, const char* entry, int def) {
    if (m_path.empty() || !section || !entry)
        return def;
    CIniDocument doc;
    std::string bytes, text;
    bool whole = false;
    int value = def;
    const Load load = LoadProfile(m_path, doc, bytes, whole);
    if ((load == Load::Sound || load == Load::Damaged) && doc.Find(section, entry, text) &&
        ParseInt(text, value))
        return value;
    return def;
}

BOOL CProfileStore::WriteInt(const char* section, const char* entry, int value) {
    if (m_path.empty() || !section || !entry || !CIniDocument::IsStorableSection(section) ||
        !CIniDocument::IsStorableKey(entry))
        return FALSE;
    if (!quavio::MakeFolders(m_folder, 0700))
        return FALSE;
    FolderLock lock(m_folder);
    // A link at the file's place is followed: the file it leads to is replaced in its own folder.
    const std::string file = FollowPath(m_path.c_str()).path;
    CIniDocument doc;
    std::string bytes, text;
    bool whole = false;
    const Load load = LoadProfile(file, doc, bytes, whole);
    // What could not be read is not replaced value by value, and only files are replaced.
    if (load == Load::Unreadable || load == Load::NotAFile)
        return FALSE;
    int old = 0;
    const bool stored = load != Load::Missing && doc.Find(section, entry, text) &&
                        ParseInt(text, old) && old == value;
    if (stored && load == Load::Sound)
        return TRUE; // already there: no rewrite
    // A file without write permission is the user's way of pinning the settings: its mode
    // says so for the superuser too, whom access() lets write anything.
    if (load != Load::Missing && IsPinned(file))
        return stored ? TRUE : FALSE;
    if (load == Load::Damaged && !KeepDamagedFile(file, bytes, whole))
        return FALSE;
    doc.Set(section, entry, std::to_string(value));
    return doc.Serialize(text) && quavio::WriteFileAtomically(file, text, 0600) ? TRUE : FALSE;
}
