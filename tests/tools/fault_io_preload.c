// File faults at chosen points, for the fault campaign (tests/faults/run.sh), loaded with
// LD_PRELOAD into the program under test:
//   QUAVIO_FAULT_INPUT=PATH         the input file the next three watch (matched by device and
//                                   inode, so any name or descriptor of it counts)
//   QUAVIO_FAULT_TRUNCATE=N:SIZE    at the N-th read of it, truncate it to SIZE bytes
//   QUAVIO_FAULT_REWRITE=N          at the N-th read, rewrite its digits (same size, other numbers)
//   QUAVIO_FAULT_APPEND=N           at the N-th read, append 4096 lines of numbers to it
//   QUAVIO_FAULT_SIGNAL=N:SIG:SUFFIX  send SIG (a number or KILL, TERM, INT, HUP) to the process
//                                   at the N-th write to a table whose name ends in SUFFIX
// The fault is made before the read or write that reaches the count, once, and reported on
// standard error with a line that starts "fault_io:".
//
// A table is recognised by the name of the file behind the descriptor: the name itself, a
// hidden temporary named after it (".<name>.<hex>"), or a file without a name (O_TMPFILE),
// which counts for any SUFFIX. Writes through stdio are counted where the stream passes its
// buffer to write(2) (glibc's own calls to write are not interposable): when a call finds more
// bytes than its buffer has room for, or a flush or close finds bytes waiting.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

// Optimised builds make some stdio calls macros; the functions themselves are replaced here.
#undef fwrite_unlocked
#undef fputs_unlocked
#undef fflush_unlocked

enum { kMaxFd = 4096 };
enum { kUnknown = 0, kYes = 1, kNo = 2 };

// Per descriptor: whether it is the watched input, whether it is a watched table.
static _Atomic unsigned char g_isInput[kMaxFd];
static _Atomic unsigned char g_isTable[kMaxFd];

static int g_inputOn;
static dev_t g_inputDev;
static ino_t g_inputIno;
static char g_inputPath[4096];
static long g_truncateAt, g_rewriteAt, g_appendAt;
static long long g_truncateSize;
static atomic_long g_reads;

static int g_signalOn;
static long g_signalAt;
static int g_signal;
static char g_suffix[256];
static atomic_long g_writes;

static ssize_t (*real_read)(int, void*, size_t);
static ssize_t (*real_pread)(int, void*, size_t, off_t);
static ssize_t (*real_pread64)(int, void*, size_t, off_t);
static ssize_t (*real_readv)(int, const struct iovec*, int);
static ssize_t (*real_write)(int, const void*, size_t);
static ssize_t (*real_pwrite)(int, const void*, size_t, off_t);
static ssize_t (*real_pwrite64)(int, const void*, size_t, off_t);
static ssize_t (*real_writev)(int, const struct iovec*, int);
static size_t (*real_fwrite)(const void*, size_t, size_t, FILE*);
static size_t (*real_fwrite_unlocked)(const void*, size_t, size_t, FILE*);
static int (*real_fputs)(const char*, FILE*);
static int (*real_fputs_unlocked)(const char*, FILE*);
static int (*real_fflush)(FILE*);
static int (*real_fflush_unlocked)(FILE*);
static int (*real_fclose)(FILE*);
static int (*real_overflow)(FILE*, int);
static int (*real_close)(int);
static int (*real_open)(const char*, int, ...);
static int (*real_open64)(const char*, int, ...);
static int (*real_openat)(int, const char*, int, ...);
static int (*real_openat64)(int, const char*, int, ...);
static FILE* (*real_fdopen)(int, const char*);
static FILE* (*real_fopen)(const char*, const char*);
static FILE* (*real_fopen64)(const char*, const char*);
static int (*real_dup)(int);

static void Say(const char* text) {
    if (real_write)
        (void)!real_write(2, text, strlen(text));
}

static int SignalNumber(const char* name) {
    if (name[0] >= '0' && name[0] <= '9')
        return atoi(name);
    if (strncmp(name, "SIG", 3) == 0)
        name += 3;
    static const struct {
        const char* name;
        int number;
    } kNames[] = {{"KILL", SIGKILL}, {"TERM", SIGTERM}, {"INT", SIGINT}, {"HUP", SIGHUP}};
    for (size_t i = 0; i < sizeof kNames / sizeof kNames[0]; ++i)
        if (strcmp(name, kNames[i].name) == 0)
            return kNames[i].number;
    return 0;
}

static atomic_int g_ready;

// Resolves the real functions and reads the settings, before the first call that needs them
// (another library's constructor may write before this one's has run).
__attribute__((constructor)) static void Init(void) {
    if (atomic_exchange(&g_ready, 1))
        return;
#define REAL(name) real_##name = dlsym(RTLD_NEXT, #name)
    REAL(read);
    REAL(pread);
    REAL(pread64);
    REAL(readv);
    REAL(write);
    REAL(pwrite);
    REAL(pwrite64);
    REAL(writev);
    REAL(fwrite);
    REAL(fwrite_unlocked);
    REAL(fputs);
    REAL(fputs_unlocked);
    REAL(fflush);
    REAL(fflush_unlocked);
    REAL(fclose);
    REAL(close);
    REAL(open);
    REAL(open64);
    REAL(openat);
    REAL(openat64);
    REAL(fdopen);
    REAL(fopen);
    REAL(fopen64);
    REAL(dup);
#undef REAL
    real_overflow = dlsym(RTLD_NEXT, "__overflow");

    const char* input = getenv("QUAVIO_FAULT_INPUT");
    const char* truncateAt = getenv("QUAVIO_FAULT_TRUNCATE");
    const char* rewrite = getenv("QUAVIO_FAULT_REWRITE");
    const char* append = getenv("QUAVIO_FAULT_APPEND");
    struct stat st;
    if (input && *input && stat(input, &st) == 0 && strlen(input) < sizeof g_inputPath) {
        strcpy(g_inputPath, input);
        g_inputDev = st.st_dev;
        g_inputIno = st.st_ino;
        if (truncateAt)
            sscanf(truncateAt, "%ld:%lld", &g_truncateAt, &g_truncateSize);
        if (rewrite)
            g_rewriteAt = atol(rewrite);
        if (append)
            g_appendAt = atol(append);
        g_inputOn = g_truncateAt > 0 || g_rewriteAt > 0 || g_appendAt > 0;
    }
    const char* sig = getenv("QUAVIO_FAULT_SIGNAL");
    if (sig) {
        char name[32] = "";
        if (sscanf(sig, "%ld:%31[^:]:%255s", &g_signalAt, name, g_suffix) == 3) {
            g_signal = SignalNumber(name);
            g_signalOn = g_signalAt > 0 && g_signal > 0;
        }
    }
}

#define READY()                                                                                    \
    do {                                                                                           \
        if (!atomic_load_explicit(&g_ready, memory_order_relaxed))                                 \
            Init();                                                                                \
    } while (0)

// A descriptor number that now names another file: what was known of it is forgotten.
static void Forget(int fd) {
    if (fd >= 0 && fd < kMaxFd) {
        atomic_store(&g_isInput[fd], kUnknown);
        atomic_store(&g_isTable[fd], kUnknown);
    }
}

static int IsInput(int fd) {
    if (!g_inputOn || fd < 0 || fd >= kMaxFd)
        return 0;
    unsigned char known = atomic_load(&g_isInput[fd]);
    if (known == kUnknown) {
        struct stat st;
        known =
            fstat(fd, &st) == 0 && st.st_dev == g_inputDev && st.st_ino == g_inputIno ? kYes : kNo;
        atomic_store(&g_isInput[fd], known);
    }
    return known == kYes;
}

static int EndsWith(const char* text, size_t n, const char* suffix) {
    const size_t m = strlen(suffix);
    return n >= m && memcmp(text + n - m, suffix, m) == 0;
}

static int IsTable(int fd) {
    if (!g_signalOn || fd < 0 || fd >= kMaxFd)
        return 0;
    unsigned char known = atomic_load(&g_isTable[fd]);
    if (known == kUnknown) {
        known = kNo;
        struct stat st;
        char proc[64], target[4096];
        snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
        const ssize_t n = readlink(proc, target, sizeof target - 1);
        if (n > 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            target[n] = '\0';
            const char* leaf = strrchr(target, '/');
            leaf = leaf ? leaf + 1 : target;
            const size_t len = strlen(leaf);
            if (EndsWith(leaf, len, g_suffix))
                known = kYes;
            else if (leaf[0] == '.' && strstr(leaf, g_suffix))
                known = kYes; // a hidden temporary named after the table
            else if (leaf[0] == '#' && EndsWith(leaf, len, " (deleted)"))
                known = kYes; // an unnamed file that becomes a table when linked
        }
        atomic_store(&g_isTable[fd], known);
    }
    return known == kYes;
}

// Rewrites every digit of the input as another one: the same layout, other numbers.
static void RewriteInput(void) {
    const int fd = real_open(g_inputPath, O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return;
    char buf[1 << 16];
    off_t at = 0;
    for (;;) {
        const ssize_t got = real_pread(fd, buf, sizeof buf, at);
        if (got <= 0)
            break;
        for (ssize_t i = 0; i < got; ++i)
            if (buf[i] >= '0' && buf[i] <= '9')
                buf[i] = (char)('0' + (buf[i] - '0' + 7) % 10);
        if (real_pwrite(fd, buf, (size_t)got, at) != got)
            break;
        at += got;
    }
    real_close(fd);
}

static void AppendInput(void) {
    const int fd = real_open(g_inputPath, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return;
    static const char kLine[] = "9.5 -9.5 9.5\n";
    char buf[sizeof kLine - 1];
    memcpy(buf, kLine, sizeof buf);
    for (int i = 0; i < 4096; ++i)
        if (real_write(fd, buf, sizeof buf) != (ssize_t)sizeof buf)
            break;
    real_close(fd);
}

// Counts a read of the input and makes the fault whose turn it is.
static void InputRead(int fd) {
    if (!IsInput(fd))
        return;
    const long n = atomic_fetch_add(&g_reads, 1) + 1;
    const int saved = errno;
    char line[160];
    if (n == g_truncateAt) {
        (void)!truncate(g_inputPath, (off_t)g_truncateSize);
        snprintf(line, sizeof line, "fault_io: input truncated to %lld bytes at read %ld\n",
                 g_truncateSize, n);
        Say(line);
    }
    if (n == g_rewriteAt) {
        RewriteInput();
        snprintf(line, sizeof line, "fault_io: input rewritten at read %ld\n", n);
        Say(line);
    }
    if (n == g_appendAt) {
        AppendInput();
        snprintf(line, sizeof line, "fault_io: input appended to at read %ld\n", n);
        Say(line);
    }
    errno = saved;
}

// Counts a write to a table and sends the signal when its turn has come.
static void TableWrite(int fd) {
    if (!IsTable(fd))
        return;
    const long n = atomic_fetch_add(&g_writes, 1) + 1;
    if (n != g_signalAt)
        return;
    char line[160];
    snprintf(line, sizeof line, "fault_io: signal %d at write %ld to a table\n", g_signal, n);
    Say(line);
    // To the process, not the thread: the program may wait for signals on a thread of its own.
    kill(getpid(), g_signal);
}

// Whether a stream call with `more` bytes passes its buffer to write(2).
static int StreamWrites(FILE* fp, size_t more) {
    if (!fp || fp->_IO_write_base == NULL)
        return 0;
    const size_t waiting = (size_t)(fp->_IO_write_ptr - fp->_IO_write_base);
    const size_t room = (size_t)(fp->_IO_write_end - fp->_IO_write_ptr);
    return (waiting > 0 && more > room) || more > (size_t)(fp->_IO_buf_end - fp->_IO_buf_base);
}

static void StreamCall(FILE* fp, size_t more) {
    if (g_signalOn && StreamWrites(fp, more))
        TableWrite(fp->_fileno);
}

static void StreamFlush(FILE* fp) {
    if (g_signalOn && fp && fp->_IO_write_base && fp->_IO_write_ptr > fp->_IO_write_base)
        TableWrite(fp->_fileno);
}

ssize_t read(int fd, void* buf, size_t count) {
    READY();
    InputRead(fd);
    return real_read(fd, buf, count);
}

ssize_t pread(int fd, void* buf, size_t count, off_t offset) {
    READY();
    InputRead(fd);
    return real_pread(fd, buf, count, offset);
}

ssize_t pread64(int fd, void* buf, size_t count, off_t offset) {
    READY();
    InputRead(fd);
    return real_pread64(fd, buf, count, offset);
}

ssize_t readv(int fd, const struct iovec* iov, int n) {
    READY();
    InputRead(fd);
    return real_readv(fd, iov, n);
}

ssize_t write(int fd, const void* buf, size_t count) {
    READY();
    TableWrite(fd);
    return real_write(fd, buf, count);
}

ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
    READY();
    TableWrite(fd);
    return real_pwrite(fd, buf, count, offset);
}

ssize_t pwrite64(int fd, const void* buf, size_t count, off_t offset) {
    READY();
    TableWrite(fd);
    return real_pwrite64(fd, buf, count, offset);
}

ssize_t writev(int fd, const struct iovec* iov, int n) {
    READY();
    TableWrite(fd);
    return real_writev(fd, iov, n);
}

size_t fwrite(const void* p, size_t size, size_t n, FILE* fp) {
    READY();
    StreamCall(fp, size * n);
    return real_fwrite(p, size, n, fp);
}

size_t fwrite_unlocked(const void* p, size_t size, size_t n, FILE* fp) {
    READY();
    StreamCall(fp, size * n);
    return real_fwrite_unlocked(p, size, n, fp);
}

int fputs(const char* s, FILE* fp) {
    READY();
    StreamCall(fp, strlen(s));
    return real_fputs(s, fp);
}

int fputs_unlocked(const char* s, FILE* fp) {
    READY();
    StreamCall(fp, strlen(s));
    return real_fputs_unlocked(s, fp);
}

int __overflow(FILE* fp, int c) {
    READY();
    StreamFlush(fp);
    return real_overflow(fp, c);
}

int fflush(FILE* fp) {
    READY();
    StreamFlush(fp);
    return real_fflush(fp);
}

int fflush_unlocked(FILE* fp) {
    READY();
    StreamFlush(fp);
    return real_fflush_unlocked(fp);
}

int fclose(FILE* fp) {
    READY();
    StreamFlush(fp);
    const int fd = fp ? fp->_fileno : -1;
    const int r = real_fclose(fp);
    Forget(fd);
    return r;
}

int close(int fd) {
    READY();
    Forget(fd);
    return real_close(fd);
}

int dup(int fd) {
    READY();
    const int r = real_dup(fd);
    Forget(r);
    return r;
}

FILE* fdopen(int fd, const char* mode) {
    READY();
    Forget(fd);
    return real_fdopen(fd, mode);
}

FILE* fopen(const char* path, const char* mode) {
    READY();
    FILE* fp = real_fopen(path, mode);
    if (fp)
        Forget(fp->_fileno);
    return fp;
}

FILE* fopen64(const char* path, const char* mode) {
    READY();
    FILE* fp = real_fopen64(path, mode);
    if (fp)
        Forget(fp->_fileno);
    return fp;
}

// The opens take a mode only with O_CREAT or O_TMPFILE.
#define MODE_ARG(flags, mode)                                                                      \
    mode_t mode = 0;                                                                               \
    if ((flags) & (O_CREAT | __O_TMPFILE)) {                                                       \
        va_list ap;                                                                                \
        va_start(ap, flags);                                                                       \
        mode = (mode_t)va_arg(ap, int);                                                            \
        va_end(ap);                                                                                \
    }

static int Opened(int fd) {
    Forget(fd);
    return fd;
}

#define OPEN_WRAPPER(name)                                                                         \
    int name(const char* path, int flags, ...) {                                                   \
        READY();                                                                                   \
        MODE_ARG(flags, mode)                                                                      \
        return Opened(real_##name(path, flags, mode));                                             \
    }
#define OPENAT_WRAPPER(name)                                                                       \
    int name(int dir, const char* path, int flags, ...) {                                          \
        READY();                                                                                   \
        MODE_ARG(flags, mode)                                                                      \
        return Opened(real_##name(dir, path, flags, mode));                                        \
    }
OPEN_WRAPPER(open)
OPEN_WRAPPER(open64)
OPENAT_WRAPPER(openat)
OPENAT_WRAPPER(openat64)
