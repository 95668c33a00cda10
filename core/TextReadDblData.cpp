// Line count, column count and column values of a text data file. The line-count pass also
// reads the numbers and keeps what the two later calls need, so a typical file is read once.
#include "TextReadDblData.h"

#include "ChunkedScan.h"
#include "NumScan.h"
#include "WorkerPool.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#include <new>
#endif
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

// Values kept beyond three per line, for files whose first lines hold more.
constexpr std::int64_t kCacheSlack = 2 * static_cast<std::int64_t>(TextScanSummary::kBlock);
// Files from this size on are counted and read in pieces when there are several threads, in
// pieces of at least kPieceMin bytes (measured, bench/bench_threads.cpp: 1 MiB of three columns
// takes 1.4 to 1.7 times as long on 2 to 8 threads as on one, 2 MiB about as long).
constexpr std::int64_t kPiecesFrom = std::int64_t(4) << 20;
constexpr std::int64_t kPieceMin = std::int64_t(64) << 10;

} // namespace

FileStamp StampOf(const struct stat& st) {
    const auto ns = [](const timespec& t) {
        return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
    };
    FileStamp f;
    f.mtime = ns(st.st_mtim);
    f.ctime = ns(st.st_ctim);
    // Files are stamped with the coarse clock, cut to what the file system keeps: whole seconds
    // when neither time has a fraction.
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    if (st.st_mtim.tv_nsec == 0 && st.st_ctim.tv_nsec == 0)
        now.tv_nsec = 0;
    f.settled = std::max(f.mtime, f.ctime) < ns(now);
    return f;
}

bool StatTextFile(int fd, TextScanSummary* s) {
    struct stat st;
    if (fstat(fd, &st) != 0)
        return false;
    s->dev = st.st_dev;
    s->ino = st.st_ino;
    s->size = st.st_size;
    s->bReadOnce = !S_ISREG(st.st_mode);
    s->stamp = StampOf(st);
    return true;
}

bool SameTextFile(int fd, const TextScanSummary& s) {
    if (s.bReadOnce)
        return true;
    struct stat st;
    return fstat(fd, &st) == 0 && st.st_dev == s.dev && st.st_ino == s.ino && st.st_size >= s.size;
}

std::unique_ptr<TextScanSummary> ScanTextData(int fd, std::int64_t maxLines,
                                              const std::atomic<int>* stop,
                                              const ScanPieceHook* hook) {
    constexpr std::size_t kBlock = TextScanSummary::kBlock, kMark = TextScanSummary::kMark;
    auto s = std::make_unique<TextScanSummary>();
    StatTextFile(fd, s.get());
    if (hook && *hook)
        (*hook)(0);
    // A regular file is read up to its size now; a stream is read once, every value kept.
    CNumberReader rd(fd, 0, s->bReadOnce ? -1 : s->size);
    rd.SetStopFlag(stop);
    std::vector<double> uncached; // where values beyond the cache are read to
    std::size_t filled = kBlock;  // values in the last block
    int status = 1;
    for (;;) {
        if (uncached.empty() && filled == kBlock) {
            // A new block only while the cache stays within three values per line.
            if (s->bReadOnce ||
                s->nCached + static_cast<std::int64_t>(kBlock) <= 3 * rd.Newlines() + kCacheSlack) {
                s->blocks.push_back(std::make_unique_for_overwrite<double[]>(kBlock));
                filled = 0;
            } else {
                s->nResumeOffset = rd.Offset();
                uncached.resize(kMark);
            }
        }
        const bool caching = uncached.empty();
        double* out = caching ? s->blocks.back().get() + filled : uncached.data();
        const std::size_t got = rd.ReadValues(out, kMark, maxLines, &status);
        s->nValues += static_cast<std::int64_t>(got);
        if (caching) {
            filled += got;
            s->nCached += static_cast<std::int64_t>(got);
        }
        if (status != 1 || rd.Newlines() > maxLines)
            break;
    }
    if (rd.Newlines() <= maxLines) {
        s->bScanOk = status == -1;
        s->nEndOffset = rd.Offset();
        if (status == 0)
            rd.CountRemainingNewlines(maxLines);
    }
    if (uncached.empty())
        s->nResumeOffset = s->nEndOffset; // everything cached: nothing to resume
    s->nNewlines = rd.Newlines();
    s->bTooManyLines = s->nNewlines > maxLines;
    s->bStopped = rd.Stopped();
    // Fewer bytes than the size said, or a smaller file now: what was read is no one file.
    s->bChanged = !s->bStopped && (rd.EndedEarly() || !SameTextFile(fd, *s));
    return s;
}

bool SameTextData(int fd, const TextScanSummary& s, const ReadColumnResult* col,
                  const std::atomic<int>* stop, bool* stopped) {
    constexpr std::size_t kMark = TextScanSummary::kMark;
    // The column's values the read gave.
    std::int64_t stored = 0;
    if (col && col->j >= 0 && col->j < col->c) {
        const std::int64_t available =
            s.nValues > col->j ? (s.nValues - 1 - col->j) / col->c + 1 : 0;
        stored = std::min(col->count, available);
    }
    // Value n as the pass kept it, if it did (the pieces' values in file order).
    std::size_t k = 0;
    std::int64_t first = 0; // the number of piece k's first value
    const auto kept = [&](std::int64_t n, double* v) {
        if (s.chunks.empty()) {
            if (n >= s.nCached)
                return false;
            *v = s.Value(n);
            return true;
        }
        while (k < s.chunks.size() && n >= first + s.chunks[k].nValues)
            first += s.chunks[k++].nValues;
        if (k == s.chunks.size() || n - first >= s.chunks[k].nCached)
            return false;
        const auto i = static_cast<std::size_t>(n - first);
        *v = s.chunks[k].blocks[i / kMark][i % kMark];
        return true;
    };
    const auto same = [](double a, double b) {
        return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
    };
    CNumberReader rd(fd, 0, s.size);
    rd.SetStopFlag(stop);
    std::vector<double> buf(kMark);
    std::int64_t n = 0;
    int status = 1;
    bool ok = true;
    while (ok && status == 1 && n <= s.nValues) {
        const std::size_t got = rd.ReadValues(buf.data(), kMark, INT64_MAX, &status);
        for (std::size_t i = 0; i < got && ok; ++i) {
            const std::int64_t v = n + static_cast<std::int64_t>(i);
            double x = 0.0;
            ok = !kept(v, &x) || same(x, buf[i]);
            if (ok && v < s.nValues && stored > 0 && v % col->c == col->j &&
                (v - col->j) / col->c < stored)
                ok = same(col->out[(v - col->j) / col->c], buf[i]);
        }
        n += static_cast<std::int64_t>(got);
    }
    const std::int64_t end = rd.Offset();
    if (ok && status == 0)
        rd.CountRemainingNewlines(INT64_MAX);
    if (rd.Stopped()) {
        *stopped = true;
        return false;
    }
    return ok && !rd.EndedEarly() && n == s.nValues && (status == -1) == s.bScanOk &&
           end == s.nEndOffset && rd.Newlines() == s.nNewlines;
}

CTextReadDblData::CTextReadDblData() = default;

CTextReadDblData::~CTextReadDblData() = default;

void CTextReadDblData::SetStopFlag(const std::atomic<int>* stop) {
    m_pStop = stop;
}

bool CTextReadDblData::StopRequested() const {
    return m_pStop && m_pStop->load(std::memory_order_relaxed) == 1;
}

// Waits until a FIFO has a writer (data or a hang-up to read), in slices that look at the stop
// flag; false when the stop came first.
bool CTextReadDblData::WaitForWriter(int fd) {
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        if (StopRequested())
            return false;
        const int r = poll(&p, 1, m_pStop ? kStopSliceMs : -1);
        if (r > 0 || (r < 0 && errno != EINTR))
            return true; // what follows reads the FIFO as it is
    }
}

FILE* CTextReadDblData::OpenRead(const char* path) {
    Close();
    m_bStopped = false;
    if (!path)
        return nullptr;
    m_strPath = path;
    // Non-blocking, so that a FIFO without a writer does not hold the open; blocking again after.
    const int fd = open(path, O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    // A directory opens for reading on Linux but holds no text: treat it as unopenable, with
    // the reason a read of it gives.
    struct stat st;
    bool usable = fstat(fd, &st) == 0;
    if (usable && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        usable = false;
    }
    if (usable && S_ISFIFO(st.st_mode) && !WaitForWriter(fd)) {
        m_bStopped = true;
        usable = false;
    }
    const int flags = usable ? fcntl(fd, F_GETFL) : -1;
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || !(m_fp = fdopen(fd, "r"))) {
        const int error = errno;
        close(fd);
        errno = error;
        return nullptr;
    }
    return m_fp;
}

void CTextReadDblData::Close() {
    m_pScan.reset(); // it describes the file being closed
    CTextRW::Close();
}

bool CTextReadDblData::WasStopped() const {
    return m_bStopped;
}

int CTextReadDblData::Rewind() {
    return m_fp ? std::fseek(m_fp, 0, SEEK_SET) : -1;
}

bool CTextReadDblData::StillTheScannedFile() {
    if (!SameTextFile(fileno(m_fp), *m_pScan))
        m_bChanged = true;
    return !m_bChanged;
}

bool CTextReadDblData::SettledStamp(int fd, FileStamp* stamp) {
    // A file system that keeps whole seconds may take up to one to settle.
    for (int wait = 0; wait < kSettleWaits; ++wait) {
        struct stat st;
        if (fstat(fd, &st) != 0 || StopRequested())
            break;
        *stamp = StampOf(st);
        if (stamp->settled)
            return true;
        const timespec slice{0, kSettleSliceNs};
        nanosleep(&slice, nullptr);
    }
    m_bStopped = StopRequested();
    return false;
}

bool CTextReadDblData::StillGivesTheSame(const ReadColumnResult* col) {
    TextScanSummary& s = *m_pScan;
    if (s.bReadOnce)
        return true; // a stream is read once: there is nothing to compare it with
    const int fd = fileno(m_fp);
    for (int round = 0; round <= kCompareRounds; ++round) {
        struct stat st;
        if (!SameTextFile(fd, s) || fstat(fd, &st) != 0)
            break;
        if (s.stamp.settled && StampOf(st).SameTimes(s.stamp))
            return true; // not written since what was read: the common case
        FileStamp now;
        if (round == kCompareRounds || !SettledStamp(fd, &now))
            break;
        bool stopped = false;
        const bool same = SameTextData(fd, s, col, m_pStop, &stopped);
        if (stopped) {
            m_bStopped = true;
            return false;
        }
        if (!same)
            break;
        // What the file holds from now on is what the calls gave, while its times stay. Where
        // the kept values end and the pieces resume was not compared: they are read anew.
        s.stamp = now;
        s.DropValues();
        s.chunks.clear();
    }
    if (!m_bStopped)
        m_bChanged = true;
    return false;
}

std::unique_ptr<TextScanSummary> CTextReadDblData::Scan(int fd) {
    const ScanPieceHook hook = m_testHook ? ScanPieceHook(m_testHook) : ScanPieceHook();
    struct stat st;
    const int threads = m_pool.Threads();
    if (threads > 1 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        (m_nPieceBytes > 0 || st.st_size >= kPiecesFrom)) {
        // A few pieces a thread, so that a slow piece does not hold the others up.
        const std::int64_t piece =
            m_nPieceBytes > 0 ? m_nPieceBytes
                              : std::max<std::int64_t>(kPieceMin, st.st_size / (4 * threads));
        return ScanTextDataInChunks(fd, INT_MAX, m_pStop, m_pool, piece, &hook);
    }
    return ScanTextData(fd, INT_MAX, m_pStop, &hook);
}

int CTextReadDblData::CountLines(int* lines) {
    m_pScan.reset();
    m_bStopped = m_bChanged = false;
    std::int64_t n = 0;
    if (m_fp) {
        Rewind();
        // More lines than an int holds: reported as a failure with a count of 0.
        m_pScan = Scan(fileno(m_fp));
        m_bStopped = m_pScan->bStopped;
        m_bChanged = m_pScan->bChanged;
        if (m_pScan->bTooManyLines || m_bStopped || m_bChanged || !StillGivesTheSame(nullptr))
            m_pScan.reset();
        else
            n = m_pScan->nNewlines;
    }
    m_nLines = static_cast<int>(n);
    if (lines)
        *lines = m_nLines;
    AtTestPoint(kAfterLines);
    return n >= 1 ? 1 : 0;
}

int CTextReadDblData::CountColumns(int* columns) {
    const int rc = CountColumnsOfFile(columns);
    AtTestPoint(kAfterColumns);
    return rc;
}

int CTextReadDblData::CountColumnsOfFile(int* columns) {
    std::int64_t total = 0;
    bool ok = false;
    m_bStopped = m_bChanged = false;
    if (m_fp) {
        Rewind();
        if (m_pScan) {
            // What the line count found, while the file still holds all it read.
            if (StillTheScannedFile() && StillGivesTheSame(nullptr)) {
                total = m_pScan->nValues;
                ok = m_pScan->bScanOk;
            }
        } else {
            CNumberReader rd(fileno(m_fp), 0);
            rd.SetStopFlag(m_pStop);
            double v = 0.0;
            int r;
            while ((r = rd.Next(&v)) == 1)
                ++total;
            ok = r == -1;
            m_bStopped = rd.Stopped();
        }
    }
    if (m_nLines < 1)
        return 0;
    if (m_bStopped || m_bChanged) {
        m_nColumns = 0;
        if (columns)
            *columns = 0;
        return 0;
    }
    std::int64_t c = total / m_nLines;
    if (c > INT_MAX) { // more values per line than an int holds: a failure with 0 columns
        c = 0;
        ok = false;
    }
    m_nColumns = static_cast<int>(c);
    if (columns)
        *columns = m_nColumns;
    return ok ? 1 : 0;
}

namespace {

// The pieces kept their values in small blocks on the pool's threads, whose allocator keeps
// freed memory for them; handing it back lets the engine's series reuse it as the system's
// memory instead of adding to it.
void ReleaseFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

int CTextReadDblData::ReadColumn(double* out, int column, int count) {
    m_bStopped = m_bChanged = false;
    if (!m_fp)
        return 1;
    Rewind();
    const std::int64_t c = m_nColumns;
    if (!out || count < 1 || c < 1)
        return 1; // a column count of 0 reads nothing
    const int fd = fileno(m_fp);
    TextScanSummary* s = m_pScan.get();
    if (s && !StillTheScannedFile())
        return 0;
    // Readings of a regular file end where the line count's did; a stream is never read again.
    const std::int64_t limit = s && !s->bReadOnce ? s->size : -1;
    const std::int64_t j = static_cast<std::int64_t>(column) - 1;
    const bool inRange = j >= 0 && j < c;
    if (s && inRange && !s->chunks.empty()) {
        ReadColumnInChunks(fd, *s, out, j, c, count, m_pStop, m_pool, &m_bStopped, &m_bChanged);
        ReleaseFreedMemory();
    } else {
        ReadColumnOnce(out, j, c, count, limit);
    }
    if (s && !m_bStopped && !m_bChanged) {
        const ReadColumnResult col{out, j, c, count};
        StillGivesTheSame(&col);
    }
    // The values have served; the counts stay. A stream keeps them: it cannot be read again.
    if (s && !s->bReadOnce)
        s->DropValues();
    return m_bStopped || m_bChanged ? 0 : 1;
}

void CTextReadDblData::ReadColumnOnce(double* out, std::int64_t j, std::int64_t c, int count,
                                      std::int64_t limit) {
    const int fd = fileno(m_fp);
    const TextScanSummary* s = m_pScan.get();
    const bool inRange = j >= 0 && j < c;
    int stored = 0;
    if (s && inRange)
        for (std::int64_t n = j; stored < count && n < s->nCached; n += c)
            out[stored++] = s->Value(n);
    if (stored == count) {
        // The kept values completed the count. A stop set before the call still ends it, as it
        // ends a call that reads the file (a stream, all of it kept, is never read again).
        m_bStopped = !s->bReadOnce && StopRequested();
    } else if (!s || (inRange && s->nCached < s->nValues)) {
        // The rest from the file, on from where the kept values end.
        CNumberReader rd(fd, s ? s->nResumeOffset : 0, limit);
        rd.SetStopFlag(m_pStop);
        std::int64_t n = s ? s->nCached : 0;
        double v = 0.0;
        int r = 1;
        while (stored < count && (r = rd.Next(&v)) == 1) {
            if (n % c == j)
                out[stored++] = v;
            ++n;
        }
        m_bStopped = rd.Stopped();
        // The items read again must be those the line count found: as many, ending alike.
        if (s && !m_bStopped)
            m_bChanged = rd.EndedEarly() || n > s->nValues ||
                         (r != 1 && (n != s->nValues || (r == -1) != s->bScanOk ||
                                     rd.Offset() != s->nEndOffset));
    }
}
