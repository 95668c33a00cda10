// ShellExecuteA on the desktop's opener: the program spawned, reaped in the background.
#include "Shell.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Guards g_opener, which one thread may replace while another starts the opener.
std::mutex g_openerMutex;
std::string g_opener = "xdg-open";

// Returns a copy, so the caller can go on using the text after the lock is released.
std::string Opener() {
    std::lock_guard<std::mutex> lock(g_openerMutex);
    return g_opener;
}

// Collects the child's exit status on a detached thread, so the caller does not wait for the
// opener. A wait interrupted by a signal (EINTR) is repeated, as the child is still to be
// collected.
void ReapInBackground(pid_t pid) {
    try {
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (...) {
        // No thread to spare: wait here rather than leave a zombie.
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

} // namespace

void SetShellOpenerProgram(LPCSTR program) {
    std::lock_guard<std::mutex> lock(g_openerMutex);
    g_opener = program && *program ? program : "xdg-open";
}

BOOL SetCurrentThreadBelowNormal() {
    // On Linux the nice value belongs to the thread; getpriority can return -1 legitimately.
    auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    // Cleared first, because only errno tells a failed call from a real nice value of -1.
    errno = 0;
    int nice = ::getpriority(PRIO_PROCESS, tid);
    if (nice == -1 && errno != 0)
        return FALSE;
    // 19 is the weakest nice value, so there is no step left to take and the request counts as
    // met.
    if (nice >= 19)
        return TRUE;
    return ::setpriority(PRIO_PROCESS, tid, nice + 1) == 0 ? TRUE : FALSE;
}

std::intptr_t ShellExecuteA(const void* /*owner*/, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                            LPCSTR folder, int /*showCommand*/) {
    if (verb && *verb && std::strcmp(verb, "open") != 0)
        return SE_ERR_NOASSOC;
    if ((parameters && *parameters) || (folder && *folder))
        return SE_ERR_NOASSOC;
    if (!file || !*file)
        return SE_ERR_FNF;
    std::string program = Opener();
    std::string target = file[0] == '-' ? std::string("./") + file : std::string(file);
    // argv points into program and target, so both strings must outlive the spawn call.
    char* argv[] = {program.data(), target.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return SE_ERR_OOM;
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return SE_ERR_OOM;
    }
    // No input, none of our descriptors, default signal handling and mask in the opener.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Descriptors 1 and 2 stay shared with this process, so the opener's messages go where ours
    // do.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    // Without these flags the mask and the default set stored above would be ignored.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    int rc = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, so rc is tested here and not errno.
    if (rc != 0)
        return rc == ENOMEM || rc == EAGAIN ? SE_ERR_OOM : SE_ERR_NOASSOC;
    ReapInBackground(pid);
    return 42;
}
