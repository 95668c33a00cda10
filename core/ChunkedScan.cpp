// Pieces of a data file scanned at once: each piece is read as a file of its own that ends
// just after a white space byte. An item never holds white space (a failed one at most ends on
// one), so the items that start in a piece, their values and their ends are those the single
// pass finds there, and the first failed piece in file order ends the items as it would.
#include "ChunkedScan.h"

#include "WorkerPool.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kMark = TextScanSummary::kMark;
// Values a piece keeps beyond three per line, for pieces whose first lines hold more.
constexpr std::int64_t kPieceSlack = 2 * static_cast<std::int64_t>(kMark);

// Runs task(k) for every piece on the pool; the first exception a task throws (a failed
// allocation) is thrown here once every task has ended, not on a pool thread.
template <class Task> void RunPieces(const CPoolShare& pool, std::size_t n, const Task& task) {
    pool.Run(static_cast<std::int64_t>(n), [&](std::int64_t k) { task(static_cast<std::size_t>(k)); });
}

bool StopSet(const std::atomic<int>* stop) {
    return stop && stop->load(std::memory_order_relaxed) == 1;
}

// The first offset at or after from that follows a white space byte; size when there is none
// (or at a stop).
std::int64_t NextCut(int fd, std::int64_t from, std::int64_t size, const std::atomic<int>* stop) {
    char buf[4096];
    for (std::int64_t at = from - 1; at < size && !StopSet(stop);) {
        const ssize_t got = pread(fd, buf, sizeof buf, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        for (ssize_t i = 0; i < got; ++i)
            if (IsScanSpace(static_cast<unsigned char>(buf[i])))
                return at + i + 1;
        at += got;
    }
    return size;
}

// The pieces' first offsets, about pieceBytes apart; the first is 0.
std::vector<std::int64_t> CutPoints(int fd, std::int64_t size, std::int64_t pieceBytes,
                                    const std::atomic<int>* stop) {
    std::vector<std::int64_t> cuts{0};
    for (std::int64_t p = pieceBytes; p < size; p += pieceBytes) {
        const std::int64_t cut = NextCut(fd, std::max(p, cuts.back() + 1), size, stop);
        if (cut >= size)
            break;
        cuts.push_back(cut);
        p = std::max(p, cut);
    }
    return cuts;
}

// True when the byte at offset at is white space, as it was when the pieces were cut there.
bool SpaceAt(int fd, std::int64_t at) {
    char c = 0;
    ssize_t got;
    while ((got = pread(fd, &c, 1, at)) < 0 && errno == EINTR) {
    }
    return got == 1 && IsScanSpace(static_cast<unsigned char>(c));
}

// Scans one piece as ScanTextData scans the file: values into blocks while the budget allows,
// then only counted. With parse false only its '\n' bytes are counted (a piece after a failure).
// The bytes on either side of its cuts must still be white space when it reads them.
bool ScanPiece(int fd, TextScanChunk& ch, bool lastPiece, const std::atomic<int>* stop,
               bool parse) {
    if (ch.begin > 0 && !SpaceAt(fd, ch.begin - 1)) {
        ch.bChanged = true;
        return false;
    }
    CNumberReader rd(fd, ch.begin, ch.end);
    rd.SetStopFlag(stop);
    if (!parse) {
        rd.CountNewlinesFrom(ch.begin, INT64_MAX);
    } else {
        std::vector<double> uncached; // where values beyond the budget are read to
        int status = 1;
        for (;;) {
            if (uncached.empty()) {
                if (ch.nCached + static_cast<std::int64_t>(kMark) <=
                    3 * rd.Newlines() + kPieceSlack) {
                    ch.blocks.push_back(std::make_unique_for_overwrite<double[]>(kMark));
                } else {
                    ch.nResumeOffset = rd.Offset();
                    uncached.resize(kMark);
                }
            }
            const bool caching = uncached.empty();
            double* out = caching ? ch.blocks.back().get() : uncached.data();
            const auto got =
                static_cast<std::int64_t>(rd.ReadValues(out, kMark, INT64_MAX, &status));
            ch.nValues += got;
            if (caching)
                ch.nCached += got;
            if (status != 1)
                break;
        }
        ch.bFailed = status == 0;
        ch.nEndOffset = rd.Offset();
        if (uncached.empty())
            ch.nResumeOffset = ch.nEndOffset;
        if (ch.bFailed)
            rd.CountRemainingNewlines(INT64_MAX);
    }
    ch.nNewlines = rd.Newlines();
    ch.bChanged = rd.EndedEarly() || (!lastPiece && !rd.Stopped() && !SpaceAt(fd, ch.end - 1));
    return rd.Stopped();
}

} // namespace

std::unique_ptr<TextScanSummary> ScanTextDataInChunks(int fd, std::int64_t maxLines,
                                                      const std::atomic<int>* stop,
                                                      const CPoolShare& pool, std::int64_t pieceBytes,
                                                      const ScanPieceHook* hook) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || pieceBytes < 1)
        return ScanTextData(fd, maxLines, stop, hook);
    auto s = std::make_unique<TextScanSummary>();
    StatTextFile(fd, s.get());
    const std::vector<std::int64_t> cuts = CutPoints(fd, s->size, pieceBytes, stop);
    if (StopSet(stop)) {
        s->bStopped = true;
        return s;
    }
    if (cuts.size() < 2)
        return ScanTextData(fd, maxLines, stop, hook);
    const std::size_t n = cuts.size();
    s->chunks.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        s->chunks[k].begin = cuts[k];
        s->chunks[k].end = k + 1 < n ? cuts[k + 1] : s->size;
    }
    // The first piece known to have failed: the pieces after it only count their lines.
    std::atomic<std::size_t> firstFailed{n};
    std::vector<char> stopped(n, 0);
    RunPieces(pool, n, [&](std::size_t k) {
        TextScanChunk& ch = s->chunks[k];
        if (hook && *hook)
            (*hook)(static_cast<int>(k));
        stopped[k] = ScanPiece(fd, ch, k + 1 == n, stop, k < firstFailed.load());
        if (ch.bFailed) {
            std::size_t f = firstFailed.load();
            while (k < f && !firstFailed.compare_exchange_weak(f, k)) {
            }
        }
    });
    bool changed = false;
    for (std::size_t k = 0; k < n; ++k) {
        s->nNewlines += s->chunks[k].nNewlines;
        s->bStopped = s->bStopped || stopped[k];
        changed = changed || s->chunks[k].bChanged;
    }
    if (s->bStopped)
        return s;
    // The file shrank or changed while the pieces read it: they no longer join.
    s->bChanged = changed || !SameTextFile(fd, *s);
    if (s->bChanged)
        return s;
    std::size_t last = 0; // the piece whose end ends the items: the first failed one, or the last
    for (; last < n; ++last) {
        s->nValues += s->chunks[last].nValues;
        if (s->chunks[last].bFailed)
            break;
    }
    s->bScanOk = last == n;
    last = std::min(last, n - 1);
    s->nEndOffset = s->chunks[last].nEndOffset;
    s->chunks.resize(last + 1); // the values past a failure are no items of the file
    s->bTooManyLines = s->nNewlines > maxLines;
    if (s->bTooManyLines) { // as the single pass leaves it: nothing but the line count holds
        s->bScanOk = false;
        s->nEndOffset = 0;
        s->chunks.clear();
    }
    return s;
}

int ReadColumnInChunks(int fd, TextScanSummary& s, double* out, std::int64_t j, std::int64_t c,
                       int count, const std::atomic<int>* stop, const CPoolShare& pool,
                       bool* stopped, bool* changed) {
    const std::size_t n = s.chunks.size();
    std::vector<std::int64_t> first(n); // the number of each piece's first value in the file
    std::int64_t total = 0;
    for (std::size_t k = 0; k < n; ++k) {
        first[k] = total;
        total += s.chunks[k].nValues;
    }
    const std::int64_t available = total > j ? (total - 1 - j) / c + 1 : 0;
    const std::int64_t stored = std::min<std::int64_t>(count, available);
    const std::int64_t lastValue = stored == count ? j + (count - 1) * c : -1;
    // The first row at or after value number v.
    auto rowFrom = [&](std::int64_t v) { return v <= j ? 0 : (v - j + c - 1) / c; };
    std::vector<char> pieceStopped(n, 0), pieceChanged(n, 0);
    RunPieces(pool, n, [&](std::size_t k) {
        const TextScanChunk& ch = s.chunks[k];
        const std::int64_t cachedEnd = first[k] + ch.nCached;
        std::int64_t t = rowFrom(first[k]);
        for (std::int64_t v = j + t * c; t < count && v < cachedEnd; ++t, v += c) {
            const std::int64_t i = v - first[k];
            out[t] =
                ch.blocks[static_cast<std::size_t>(i) / kMark][static_cast<std::size_t>(i) % kMark];
        }
        if (ch.nCached == ch.nValues || t >= count)
            return;
        // The rest of the piece from the file, up to its end or the value that completes the count.
        const std::int64_t upTo = lastValue >= first[k] && lastValue < first[k] + ch.nValues
                                      ? lastValue + 1
                                      : first[k] + ch.nValues;
        CNumberReader rd(fd, ch.nResumeOffset, ch.end);
        rd.SetStopFlag(stop);
        std::vector<double> buf(kMark);
        int status = 1;
        for (std::int64_t v = cachedEnd; v < upTo && status == 1;) {
            const auto want = static_cast<std::size_t>(std::min<std::int64_t>(kMark, upTo - v));
            const auto got =
                static_cast<std::int64_t>(rd.ReadValues(buf.data(), want, INT64_MAX, &status));
            for (std::int64_t w = j + rowFrom(v) * c; w < v + got; w += c)
                out[(w - j) / c] = buf[static_cast<std::size_t>(w - v)];
            v += got;
        }
        pieceStopped[k] = rd.Stopped();
        // Fewer values than the line-count pass found there: the file changed.
        pieceChanged[k] = rd.EndedEarly() || (status != 1 && !rd.Stopped());
    });
    const auto any = [](const std::vector<char>& v) {
        return std::any_of(v.begin(), v.end(), [](char x) { return x; });
    };
    *stopped = any(pieceStopped);
    *changed = any(pieceChanged);
    if (lastValue >= 0) {
        std::size_t k = n - 1; // the last piece that starts at or before it holds it
        while (first[k] > lastValue)
            --k;
        // The kept values completed the count: a stop set before the call still ends it, as it
        // ends a call that reads the file.
        if (lastValue - first[k] < s.chunks[k].nCached)
            *stopped = *stopped || StopSet(stop);
    }
    return static_cast<int>(stored);
}
