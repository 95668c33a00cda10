// Shared by the tests: a temporary folder per test and environment variables restored after.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Language.h"

namespace quavio::test {

// Sets the process's language (that of Tr) for one test and restores the one before.
class ScopedLanguage {
public:
    explicit ScopedLanguage(Language language) : m_old(ProcessLanguage()) {
        SetProcessLanguage(language);
    }
    ~ScopedLanguage() { SetProcessLanguage(m_old); }
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;

private:
    Language m_old;
};

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quavio-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        // Make everything removable again (tests take write permissions away).
        for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::string str() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

// Sets (or, with nullopt, unsets) a variable for the scope and restores the old state.
// The process's language for the lifetime of the object.
struct LanguageScope {
    Language old = ProcessLanguage();
    explicit LanguageScope(Language language) { SetProcessLanguage(language); }
    ~LanguageScope() { SetProcessLanguage(old); }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;
};

class EnvGuard {
public:
    EnvGuard(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
        FollowLanguage();
    }
    ~EnvGuard() {
        if (m_old)
            ::setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
        FollowLanguage();
    }
    // A change of a language variable chooses the process's language anew, as a program
    // started with that environment would.
    void FollowLanguage() const {
        for (const char* v : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
            if (m_name == v)
                SetProcessLanguage(LanguageFromEnvironment());
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const std::filesystem::path& p, const std::string& data) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << data;
}

// Every regular file below root, as paths relative to it.
inline std::vector<std::string> ListFiles(const std::filesystem::path& root) {
    std::vector<std::string> files;
    for (auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.is_regular_file())
            files.push_back(std::filesystem::relative(e.path(), root).string());
    return files;
}

// A full disk: a tmpfs of a few KiB mounted on a new folder (root only), filled up to its last
// byte by Fill(); unmounted at the end. Mounted() is false where it cannot be had (the test
// then skips). Declared after the TempDir that holds it.
class FullDisk {
public:
    explicit FullDisk(const std::filesystem::path& at) : m_path(at) {
        std::filesystem::create_directory(at);
        m_bMounted =
            ::geteuid() == 0 && ::mount("quavio-test", at.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~FullDisk() {
        if (m_bMounted)
            ::umount2(m_path.c_str(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    bool Mounted() const { return m_bMounted; }
    const std::filesystem::path& path() const { return m_path; }
    // Writes a file named ".filler" until no byte more goes in.
    void Fill() const {
        std::FILE* f = std::fopen((m_path / ".filler").c_str(), "w");
        if (!f)
            return;
        std::setvbuf(f, nullptr, _IONBF, 0);
        const std::string block(512, 'f');
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
        }
        while (std::fputc('f', f) != EOF) {
        }
        std::fclose(f);
    }

private:
    std::filesystem::path m_path;
    bool m_bMounted = false;
};

// A device node of our own that works as /dev/null or /dev/full (root only: a copy made with
// mknod in folder, so that nothing a test does can reach the system's node); else the system's.
inline std::string DeviceNode(const std::filesystem::path& folder, const char* name) {
    const std::string system = std::string("/dev/") + name;
    struct stat st {};
    if (::geteuid() != 0 || ::stat(system.c_str(), &st) != 0)
        return system;
    const std::string own = (folder / name).string();
    if (::mknod(own.c_str(), S_IFCHR | 0666, st.st_rdev) != 0)
        return system;
    // A folder mounted nodev opens no device: the system's then.
    const int fd = ::open(own.c_str(), O_WRONLY);
    if (fd < 0)
        return system;
    ::close(fd);
    return own;
}

// What the opener stand-in (tests/tools/argv_recorder) wrote: its process id, nice value and
// arguments.
struct ArgvRecord {
    long pid = 0;
    int nice = 0;
    std::vector<std::string> argv;
};

inline ArgvRecord ParseArgvRecord(const std::string& text) {
    ArgvRecord r;
    size_t a = text.find('\n');
    size_t b = text.find('\n', a + 1);
    if (a == std::string::npos || b == std::string::npos)
        return r;
    r.pid = std::stol(text.substr(0, a));
    r.nice = std::stoi(text.substr(a + 1, b - a - 1));
    for (size_t pos = b + 1; pos < text.size();) {
        size_t end = text.find('\0', pos);
        if (end == std::string::npos)
            end = text.size();
        r.argv.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return r;
}

// What the command writes on its standard output.
inline std::string RunCapture(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (size_t n = fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Runs one test of this test program in a child on an X server of its own (Xvfb) of the given
// screen size, with QUAVIO_XVFB_CHILD set, under the openbox window manager when asked;
// returns what the child wrote.
inline std::string RunThisTestUnderX(const std::string& test, const char* screen,
                                     bool windowManager = false) {
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return "";
    const std::string wm = windowManager
                               ? "openbox >/dev/null 2>&1 & for i in $(seq 100); do xprop -root "
                                 "_NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; "
                                 "sleep 0.1; done; "
                               : "";
    return RunCapture("QUAVIO_XVFB_CHILD=1 QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 " +
                      std::string(screen) + "' sh -c '" + wm + "exec \"$0\" \"$@\"' '" + self +
                      "' --gtest_filter=" + test + " 2>&1");
}

// A FIFO's reader that opens it and never reads (a reader that stopped reading), its pipe cut
// to one page so that a few KiB fill it.
class IdleReader {
public:
    explicit IdleReader(const std::filesystem::path& fifo)
        : m_fd(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
        if (m_fd >= 0)
            m_nSize = ::fcntl(m_fd, F_SETPIPE_SZ, 4096);
    }
    ~IdleReader() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    IdleReader(const IdleReader&) = delete;
    IdleReader& operator=(const IdleReader&) = delete;
    bool IsOpen() const { return m_fd >= 0 && m_nSize > 0; }
    bool IsFull() const {
        int queued = 0;
        return ::ioctl(m_fd, FIONREAD, &queued) == 0 && queued >= m_nSize;
    }
    // Until the pipe is full (true), or for 20 s (false).
    bool WaitFull() const {
        for (int i = 0; i < 400; ++i) {
            if (IsFull())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Reads what the pipe holds (a writer that was not stopped then goes on).
    void Drain() const {
        char buf[4096];
        while (::read(m_fd, buf, sizeof buf) > 0) {
        }
    }

private:
    int m_fd;
    int m_nSize = -1;
};

// Calls release every 50 ms once seconds have passed without Disarm (or the end of the
// guard), so that a wait that should have been stopped is let go and its test fails instead
// of hanging; Fired() tells whether it came to that.
class HangGuard {
public:
    HangGuard(std::function<void()> release, int seconds = 10)
        : m_thread([this, release = std::move(release), seconds] {
              std::unique_lock lock(m_lock);
              if (m_wake.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_bDone; }))
                  return;
              m_bFired = true;
              while (!m_wake.wait_for(lock, std::chrono::milliseconds(50),
                                      [this] { return m_bDone; })) {
                  lock.unlock();
                  release();
                  lock.lock();
              }
          }) {}
    ~HangGuard() { Disarm(); }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;
    void Disarm() {
        {
            std::lock_guard lock(m_lock);
            m_bDone = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    bool Fired() {
        std::lock_guard lock(m_lock);
        return m_bFired;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_bDone = false;
    bool m_bFired = false;
    std::thread m_thread;
};

} // namespace quavio::test
