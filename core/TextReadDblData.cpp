// Line count, column count and column values of a text data file. The line-count pass also
// reads the numbers and keeps what the two later calls need, so a typical file is read once.
#include "TextReadDblData.h"

#include "ChunkedScan.h"
#include "NumScan.h"
#include "WorkerPool.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#include <new>
#endif
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Values kept beyond three per line, for files whose first lines hold more.
constexpr std::int64_t kCacheSlack = 2 * static_cast<std::int64_t>(TextScanSummary::kBlock);
// Files from this size on are counted and read in pieces when there are several threads, in
// pieces of at least kPieceMin bytes (measured: below 1 MiB, starting the threads costs what
// they gain; 2 MiB of three columns take 5 ms on one thread and 2 ms on eight).
constexpr std::int64_t kPiecesFrom = std::int64_t(1) << 20;
constexpr std::int64_t kPieceMin = std::int64_t(64) << 10;

} // namespace

bool StatTextFile(int fd, TextScanSummary* s) {
    struct stat st;
    if (fstat(fd, &st) != 0)
        return false;
    s->dev = st.st_dev;
    s->ino = st.st_ino;
    s->size = st.st_size;
    s->mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

std::unique_ptr<TextScanSummary> ScanTextData(int fd, std::int64_t maxLines,
                                              const std::atomic<int>* stop) {
    constexpr std::size_t kBlock = TextScanSummary::kBlock, kMark = TextScanSummary::kMark;
    auto s = std::make_unique<TextScanSummary>();
    StatTextFile(fd, s.get());
    CNumberReader rd(fd, 0);
    rd.SetStopFlag(stop);
    std::vector<double> uncached; // where values beyond the cache are read to
    std::size_t filled = kBlock;  // values in the last block
    int status = 1;
    for (;;) {
        if (uncached.empty() && filled == kBlock) {
            // A new block only while the cache stays within three values per line.
            if (s->nCached + static_cast<std::int64_t>(kBlock) <= 3 * rd.Newlines() + kCacheSlack) {
                s->blocks.push_back(std::make_unique_for_overwrite<double[]>(kBlock));
                filled = 0;
            } else {
                s->nResumeOffset = rd.Offset();
                uncached.resize(kMark);
            }
        }
        const bool caching = uncached.empty();
        if (caching)
            s->marks.push_back(rd.Offset());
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
    return s;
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
    // A directory opens for reading on Linux but holds no text: treat it as unopenable.
    struct stat st;
    bool usable = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    if (usable && S_ISFIFO(st.st_mode) && !WaitForWriter(fd)) {
        m_bStopped = true;
        usable = false;
    }
    const int flags = usable ? fcntl(fd, F_GETFL) : -1;
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || !(m_fp = fdopen(fd, "r"))) {
        close(fd);
        return nullptr;
    }
    return m_fp;
}

bool CTextReadDblData::WasStopped() const {
    return m_bStopped;
}

int CTextReadDblData::Rewind() {
    return m_fp ? std::fseek(m_fp, 0, SEEK_SET) : -1;
}

// The summary of the line-count pass, if it describes the file now open.
static const TextScanSummary* CurrentScan(const std::unique_ptr<TextScanSummary>& scan, FILE* fp) {
    if (!scan || !fp)
        return nullptr;
    TextScanSummary now;
    if (!StatTextFile(fileno(fp), &now) || now.dev != scan->dev || now.ino != scan->ino ||
        now.size != scan->size || now.mtimeNs != scan->mtimeNs)
        return nullptr;
    return scan.get();
}

void CTextReadDblData::SetThreads(int threads) {
    m_nThreads = std::max(1, threads);
    if (m_pPool && m_pPool->Threads() != m_nThreads)
        m_pPool.reset();
}

std::unique_ptr<TextScanSummary> CTextReadDblData::Scan(int fd) {
    struct stat st;
    if (m_nThreads > 1 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        (m_nPieceBytes > 0 || st.st_size >= kPiecesFrom)) {
        // A few pieces a thread, so that a slow piece does not hold the others up.
        const std::int64_t piece =
            m_nPieceBytes > 0 ? m_nPieceBytes
                              : std::max<std::int64_t>(kPieceMin, st.st_size / (4 * m_nThreads));
        if (!m_pPool) {
            try {
                m_pPool = std::make_unique<CWorkerPool>(m_nThreads);
            } catch (const std::bad_alloc&) {
                return ScanTextData(fd, INT_MAX, m_pStop); // no memory for a pool: one pass
            }
        }
        return ScanTextDataInChunks(fd, INT_MAX, m_pStop, *m_pPool, piece);
    }
    return ScanTextData(fd, INT_MAX, m_pStop);
}

int CTextReadDblData::CountLines(int* lines) {
    m_pScan.reset();
    m_bStopped = false;
    std::int64_t n = 0;
    if (m_fp) {
        Rewind();
        // More lines than an int holds: reported as a failure with a count of 0.
        m_pScan = Scan(fileno(m_fp));
        m_bStopped = m_pScan->bStopped;
        if (m_pScan->bTooManyLines || m_bStopped)
            m_pScan.reset();
        else
            n = m_pScan->nNewlines;
        fseeko(m_fp, 0, SEEK_END); // where reading every character leaves the stream
    }
    m_nLines = static_cast<int>(n);
    if (lines)
        *lines = m_nLines;
    return n >= 1 ? 1 : 0;
}

int CTextReadDblData::CountColumns(int* columns) {
    std::int64_t total = 0;
    bool ok = false;
    m_bStopped = false;
    if (m_fp) {
        Rewind();
        std::int64_t end = 0;
        if (const TextScanSummary* s = CurrentScan(m_pScan, m_fp)) {
            total = s->nValues;
            ok = s->bScanOk;
            end = s->nEndOffset;
        } else {
            CNumberReader rd(fileno(m_fp), 0);
            rd.SetStopFlag(m_pStop);
            double v = 0.0;
            int r;
            while ((r = rd.Next(&v)) == 1)
                ++total;
            ok = r == -1;
            end = rd.Offset();
            m_bStopped = rd.Stopped();
        }
        fseeko(m_fp, end, SEEK_SET);
    }
    if (m_nLines < 1)
        return 0;
    if (m_bStopped) {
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
    m_bStopped = false;
    if (!m_fp)
        return 1;
    Rewind();
    const std::int64_t c = m_nColumns;
    if (!out || count < 1 || c < 1)
        return 1; // a column count of 0 reads nothing
    const int fd = fileno(m_fp);
    const TextScanSummary* s = CurrentScan(m_pScan, m_fp);
    const std::int64_t j = static_cast<std::int64_t>(column) - 1;
    const bool inRange = j >= 0 && j < c;
    if (s && inRange && !s->chunks.empty() && m_pPool) {
        std::int64_t endPos = 0;
        ReadColumnInChunks(fd, *m_pScan, out, j, c, count, m_pStop, *m_pPool, &endPos, &m_bStopped);
        fseeko(m_fp, endPos, SEEK_SET);
        m_pScan->DropValues();
        ReleaseFreedMemory();
        return m_bStopped ? 0 : 1;
    }
    int stored = 0;
    std::int64_t endPos = 0;
    std::int64_t last = -1; // number of the cached value that completed the count
    if (s && inRange) {
        std::int64_t n = j;
        for (; stored < count && n < s->nCached; n += c)
            out[stored++] = s->Value(n);
        if (stored == count)
            last = n - c;
    }
    if (last >= 0) {
        // The stream position after that value, found again from the mark before it.
        const std::int64_t kMark = static_cast<std::int64_t>(TextScanSummary::kMark);
        CNumberReader rd(fd, s->marks[static_cast<std::size_t>(last / kMark)]);
        rd.SetStopFlag(m_pStop);
        std::vector<double> skipped(static_cast<std::size_t>(last % kMark + 1));
        int status = 1;
        rd.ReadValues(skipped.data(), skipped.size(), INT64_MAX, &status);
        endPos = rd.Offset();
        m_bStopped = rd.Stopped();
    } else if (s && (!inRange || s->nCached == s->nValues)) {
        endPos = s->nEndOffset; // every value was looked at
    } else {
        CNumberReader rd(fd, s ? s->nResumeOffset : 0);
        rd.SetStopFlag(m_pStop);
        std::int64_t n = s ? s->nCached : 0;
        double v = 0.0;
        while (stored < count && rd.Next(&v) == 1) {
            if (n % c == j)
                out[stored++] = v;
            ++n;
        }
        endPos = rd.Offset();
        m_bStopped = rd.Stopped();
    }
    fseeko(m_fp, endPos, SEEK_SET);
    if (m_pScan) // the values have served; the counts stay
        m_pScan->DropValues();
    return m_bStopped ? 0 : 1;
}
