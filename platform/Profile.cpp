#include "Profile.h"

#include "FileIo.h"
#include "IniDocument.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {

// A settings file of ours is a few hundred bytes; anything far larger is not one.
constexpr std::size_t kMaxProfileBytes = 1u << 20;

enum class Load { Ok, Missing, Damaged };

// A file with NUL bytes, too large, or not a regular readable file counts as damaged.
Load LoadProfile(const std::string& path, quavio::CIniDocument& doc) {
    std::string text;
    switch (quavio::ReadWholeFile(path, text, kMaxProfileBytes)) {
    case quavio::FileReadResult::Missing:
        return Load::Missing;
    case quavio::FileReadResult::Unusable:
        return Load::Damaged;
    case quavio::FileReadResult::Ok:
        break;
    }
    if (text.find('\0') != std::string::npos)
        return Load::Damaged;
    doc.Parse(text);
    return Load::Ok;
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
    quavio::CIniDocument doc;
    std::string text;
    int value = def;
    if (LoadProfile(m_path, doc) == Load::Ok && doc.Find(section, entry, text) &&
        ParseInt(text, value))
        return value;
    return def;
}

BOOL CProfileStore::WriteInt(const char* section, const char* entry, int value) {
    using quavio::CIniDocument;
    if (m_path.empty() || !section || !entry || !CIniDocument::IsStorableSection(section) ||
        !CIniDocument::IsStorableKey(entry))
        return FALSE;
    if (!quavio::MakeFolders(m_folder, 0700))
        return FALSE;
    FolderLock lock(m_folder);
    quavio::CIniDocument doc;
    std::string old;
    int stored = 0;
    if (LoadProfile(m_path, doc) == Load::Ok && doc.Find(section, entry, old) &&
        ParseInt(old, stored) && stored == value)
        return TRUE; // already there: no rewrite
    // Missing or damaged: doc is empty and the file is written afresh.
    doc.Set(section, entry, std::to_string(value));
    return quavio::WriteFileAtomically(m_path, doc.Serialize(), 0600) ? TRUE : FALSE;
}
