// Reading doubles from text exactly as the C library's "%lf" conversion (glibc, "C" locale) does:
// the same extent of text consumed, the same success or failure and the same value, bit for bit.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

enum class ScanResult {
    Number,   // a value was converted
    Failure,  // matching failure: the text is not a number
    NeedMore, // the text ends before the item does and more text may follow
};

// Scans one item that starts at p (the first character after the white space, p < end).
// atEof tells whether end is the end of the input. On Number and Failure, *consumed is the
// number of characters the conversion takes from the stream (what fscanf leaves read).
ScanResult ScanLfItem(const char* p, const char* end, bool atEof, double* value,
                      std::size_t* consumed);

// True for the characters "%lf" skips before an item: blank, \t, \n, \v, \f, \r.
inline bool IsScanSpace(unsigned char c) {
    return c == ' ' || (c >= 9 && c <= 13);
}

// Reads the items of a file one by one, as repeated fscanf("%lf") calls would, through large
// pread() buffers from a given file offset. It also counts the '\n' bytes it passes. A stream
// that cannot seek (a pipe, a FIFO, a terminal) is read on from where it is, offsets counted
// from there.
class CNumberReader {
public:
    CNumberReader(int fd, std::int64_t offset);
    // Reads only the bytes before the file offset end, as if the file ended there.
    CNumberReader(int fd, std::int64_t offset, std::int64_t end);

    // Reading ends, as at the end of input, before a block is read while *stop is 1; a stream
    // that cannot seek is waited for in slices that look at the flag.
    void SetStopFlag(const std::atomic<int>* stop) { m_pStop = stop; }
    // True once the stop flag ended the reading.
    bool Stopped() const { return m_bStopped; }

    // 1: a value, 0: matching failure, -1: end of input (a read error also ends the input).
    int Next(double* value);
    // Up to max values into out, as that many Next() calls; stops early at a failure or the end
    // (*status 0 or -1, else 1) and after the value before which more than newlineLimit '\n'
    // bytes were passed. Returns the number of values stored.
    std::size_t ReadValues(double* out, std::size_t max, std::int64_t newlineLimit, int* status);
    // Stream position after the last item, as ftell() would give after the same fscanf calls.
    std::int64_t Offset() const { return m_nBufOffset + static_cast<std::int64_t>(m_nBeg); }
    // '\n' bytes passed so far (in white space; an item never holds one).
    std::int64_t Newlines() const { return m_nNewlines; }
    // After a failure or the end: counts the remaining '\n' bytes of the file, from the start of
    // the failed item on, stopping once the total exceeds limit (or at a stop).
    void CountRemainingNewlines(std::int64_t limit);
    // Counts every '\n' byte from offset on (to the end given at construction), as above.
    void CountNewlinesFrom(std::int64_t offset, std::int64_t limit);
    // True when the file ended (or a read failed) before the end given at construction.
    bool EndedEarly() const { return m_bEndedEarly; }

private:
    bool Refill();
    bool StopNow();
    // Up to want bytes at offset at (the next ones of a stream that cannot seek): the count, 0
    // at the end, -1 on a failure or a stop.
    ssize_t ReadAt(char* dst, std::size_t want, std::int64_t at);
    int NextByFullRules(double* value);

    int m_fd;
    std::size_t m_nReadSize; // the bytes a read asks for (the buffer grows only for long items)
    std::vector<char> m_buf; // m_buf[m_nEnd] is a zero byte, which ends any run of blanks
    std::size_t m_nBeg = 0;
    std::size_t m_nEnd = 0;
    std::int64_t m_nBufOffset; // file offset of m_buf[0]
    std::int64_t m_nNewlines = 0;
    std::int64_t m_nFailStart = -1;
    std::int64_t m_nLimit; // the offset the input ends at; -1: the end of the file
    bool m_bEof = false;
    bool m_bEndedEarly = false;
    bool m_bSequential = false; // the fd cannot seek: read(), not pread()
    const std::atomic<int>* m_pStop = nullptr;
    bool m_bStopped = false;
};

// One piece of a pass made in pieces: the items that start in bytes [begin, end), read as if
// the file ended at end (end is just after white space, so no item is cut), and the first of
// their values, kept in blocks of kMark within a budget of about three values per line.
struct TextScanChunk {
    std::int64_t begin = 0, end = 0;
    std::int64_t nNewlines = 0; // '\n' bytes in [begin, end)
    std::int64_t nValues = 0;   // successful conversions before the piece's end or a failure
    bool bFailed = false;       // a failure ended the piece's items
    // The file ended or a read failed before end, or a byte next to a cut is no longer white
    // space: the file changed while it was read.
    bool bChanged = false;
    std::int64_t nEndOffset = 0;    // stream position after the last item (or the failure)
    std::int64_t nCached = 0;       // the piece's values 0 .. nCached-1 are kept
    std::int64_t nResumeOffset = 0; // stream position after its value nCached-1 (begin if none)
    std::vector<std::unique_ptr<double[]>> blocks; // kMark values each
};

// When a file was last written and last changed (ns since the epoch), and whether both are
// older than the clock the kernel stamps files with: only then does any later write give other
// times (a write within the same clock tick may keep them).
struct FileStamp {
    std::int64_t mtime = 0, ctime = 0;
    bool settled = false;
    bool SameTimes(const FileStamp& o) const { return mtime == o.mtime && ctime == o.ctime; }
};

// What one pass over a data file finds: the '\n' count, the "%lf" items, and the first values
// themselves, kept in blocks within a budget of about three values per line.
struct TextScanSummary {
    static constexpr std::size_t kBlock = std::size_t(1) << 16;

    std::int64_t nNewlines = 0;
    bool bStopped = false; // the stop flag ended the pass: nothing else holds
    bool bChanged = false; // the file shrank or changed while read: nothing else holds
    // A stream that cannot be read again (a pipe, a FIFO, a device): every value is kept.
    bool bReadOnce = false;
    bool bTooManyLines = false;     // more than the pass's line limit: the pass stopped
    std::int64_t nValues = 0;       // successful conversions before the end or a failure
    bool bScanOk = false;           // the items ended at the end of input, not at a failure
    std::int64_t nEndOffset = 0;    // stream position after the last item (or the failure)
    std::int64_t nCached = 0;       // values 0 .. nCached-1 are kept
    std::int64_t nResumeOffset = 0; // stream position after value nCached-1
    // Values read at a time, and the size of a piece's blocks; divides kBlock.
    static constexpr std::size_t kMark = std::size_t(1) << 12;

    std::vector<std::unique_ptr<double[]>> blocks; // kBlock values each
    // A pass made in pieces keeps its values in its pieces (up to the first failed one), not in
    // blocks; nCached and nResumeOffset then stay 0.
    std::vector<TextScanChunk> chunks;
    // The file the pass read (device, inode) and its size when the pass began: a regular
    // file is read up to there, so that bytes appended meanwhile are not read.
    std::uint64_t dev = 0, ino = 0;
    std::int64_t size = 0;
    FileStamp stamp; // the file's times when the pass began

    double Value(std::int64_t n) const { return blocks[n / kBlock][n % kBlock]; }
    // Frees the kept values once they have served; the counts stay, and a later read starts
    // from the file (or each piece) again.
    void DropValues() {
        blocks.clear();
        nCached = 0;
        nResumeOffset = 0;
        for (TextScanChunk& ch : chunks) {
            ch.blocks.clear();
            ch.nCached = 0;
            ch.nResumeOffset = ch.begin;
        }
    }
};

// The file's times from st, settled or not by the clock now.
FileStamp StampOf(const struct stat& st);
// Fills in the summary's file identity (device, inode, size, times) and bReadOnce; false when
// the file cannot be asked.
bool StatTextFile(int fd, TextScanSummary* s);
// True while the file behind fd is the one s describes, at least as long as when its pass
// began (a stream read once always is).
bool SameTextFile(int fd, const TextScanSummary& s);
// The values of one column that a read gave: out[t] is the 0-based column j of the items cut
// into rows of c, for t < count (or fewer, as many as the file holds).
struct ReadColumnResult {
    const double* out = nullptr;
    std::int64_t j = 0, c = 1;
    std::int64_t count = 0;
};
// Reads the file behind fd again up to s.size, as ScanTextData does, and tells whether it still
// holds what s says: the same '\n' count, items and ending, the values s keeps, and (when col is
// given) col's values. *stopped is set when the stop flag ended it.
bool SameTextData(int fd, const TextScanSummary& s, const ReadColumnResult* col,
                  const std::atomic<int>* stop, bool* stopped);
// Called with a piece's number before it is read (0: the single pass); for tests, which
// change the file there.
using ScanPieceHook = std::function<void(int piece)>;
// One pass over the file behind fd from its start (a regular file up to its size now). A file
// with more than maxLines newlines stops the pass early and sets bTooManyLines; so does the
// stop flag (if any), with bStopped.
std::unique_ptr<TextScanSummary> ScanTextData(int fd, std::int64_t maxLines,
                                              const std::atomic<int>* stop = nullptr,
                                              const ScanPieceHook* hook = nullptr);
