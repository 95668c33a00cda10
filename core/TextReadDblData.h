// Reads a whitespace-separated text file of numbers: its line count, its column count and the
// values of one column.
#pragma once

#include "TextRW.h"
#include "WorkerPool.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

struct FileStamp;
struct ReadColumnResult;
struct TextScanSummary;

class CTextReadDblData : public CTextRW {
public:
    CTextReadDblData();
    ~CTextReadDblData() override;

    // Opens path for reading as "r" does; null on failure (errno tells why), also for a
    // directory (EISDIR). A FIFO is waited for until it has a writer, or until the stop flag
    // ends the wait.
    FILE* OpenRead(const char* path) override;
    void Close() override;
    // The flag a run's stop sets to 1: opening, counting and reading test it at every block
    // they read and then fail, with WasStopped() true. Null (the default) never stops.
    void SetStopFlag(const std::atomic<int>* stop);
    // True when the last call (OpenRead or one of the three below) was ended by the stop flag.
    bool WasStopped() const;
    // True when the last of the three calls below failed because the file changed since the
    // line count began: it ended before the size it had then, or a reading of it found other
    // items than that count did. Bytes appended beyond that size are never read.
    // A regular file whose times changed is read again at the end of the call and compared
    // with what it gave: a file that still gives it (rows appended) does not fail.
    bool WasChanged() const { return m_bChanged; }
    // The threads that count and read a large file, in pieces (one thread: one pass on the
    // caller's): a share of a pool the reader borrows.
    void SetPool(const CPoolShare& pool) { m_pool = pool; }
    // For tests: every file is cut into pieces of this many bytes when there are several
    // threads (0: large files only, in pieces sized by the file and the threads).
    void SetPieceBytes(std::int64_t bytes) { m_nPieceBytes = bytes; }
    // For tests, which change the file there: called with a piece's number before it is read by
    // the line count (0: the single pass), with kAfterLines when CountLines and kAfterColumns
    // when CountColumns ends.
    static constexpr int kAfterLines = -1, kAfterColumns = -2;
    void SetTestHook(std::function<void(int point)> hook) { m_testHook = std::move(hook); }

    // Seeks the open stream to its start; the fseek result (-1 when no file is open). Each of
    // the three calls below rewinds first and reads the file from its start; where it leaves
    // the stream is no part of its result (the run closes the reader after them).
    virtual int Rewind();
    // Stores in out the values of the 1-based column of the stream of numbers cut into rows of
    // m_nColumns values, at most count of them. 1, or 0 when stopped.
    virtual int ReadColumn(double* out, int column, int count);
    // Total number of values divided by m_nLines; 1 when every item was a number.
    virtual int CountColumns(int* columns);
    // Number of newline characters; 1 when there is at least one (and at most INT_MAX).
    virtual int CountLines(int* lines);

protected:
    int m_nLines = 0;
    int m_nColumns = 0;

private:
    static constexpr int kStopSliceMs = 50;
    // A changed file is read again and compared at most this many times in one call.
    static constexpr int kCompareRounds = 4;
    static constexpr int kSettleWaits = 600;
    static constexpr long kSettleSliceNs = 2000000;

    bool StopRequested() const;
    void AtTestPoint(int point) const {
        if (m_testHook)
            m_testHook(point);
    }
    // Whether the open file still is the one the line count read (sets m_bChanged if not).
    bool StillTheScannedFile();
    // At the end of a call: true while the file still holds, up to the size the line count
    // read, what the calls gave (col: the values this read gave). Unchanged times tell it at
    // once; other times (an append changes them too) have the file read again and compared,
    // and what counting kept is then dropped. Sets m_bChanged or m_bStopped when false.
    bool StillGivesTheSame(const ReadColumnResult* col);
    // The file's times once they are settled (waits out a write in the clock's last tick);
    // false at a stop, or when the file does not settle.
    bool SettledStamp(int fd, FileStamp* stamp);
    int CountColumnsOfFile(int* columns);
    // ReadColumn in one pass on this thread, for 0-based column j of c, reading no further
    // than limit (-1: the end).
    void ReadColumnOnce(double* out, std::int64_t j, std::int64_t c, int count, std::int64_t limit);
    // The line-count pass over fd: in pieces on the pool, or the single pass.
    std::unique_ptr<TextScanSummary> Scan(int fd);
    bool WaitForWriter(int fd);

    const std::atomic<int>* m_pStop = nullptr;
    bool m_bStopped = false;
    bool m_bChanged = false;
    std::function<void(int)> m_testHook;
    // What the line-count pass learnt about the open file, so that the value count and the
    // column values need not read it again (a stream that cannot be read again: never).
    std::unique_ptr<TextScanSummary> m_pScan;
    CPoolShare m_pool;
    std::int64_t m_nPieceBytes = 0;
};
