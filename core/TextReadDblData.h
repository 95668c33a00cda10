// Reads a whitespace-separated text file of numbers: its line count, its column count and the
// values of one column.
#pragma once

#include "TextRW.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

class CWorkerPool;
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
    bool WasChanged() const { return m_bChanged; }
    // The threads that count and read a large file, in pieces (1: one pass on the caller's).
    void SetThreads(int threads);
    // The pool of those threads once a pass in pieces has made it (null before).
    const CWorkerPool* GetPool() const { return m_pPool.get(); }
    // For tests: every file is cut into pieces of this many bytes when there are several
    // threads (0: large files only, in pieces sized by the file and the threads).
    void SetPieceBytes(std::int64_t bytes) { m_nPieceBytes = bytes; }
    // For tests, which change the file there: called with a piece's number before it is read by
    // the line count (0: the single pass), with kAfterLines when CountLines and kAfterColumns
    // when CountColumns ends.
    static constexpr int kAfterLines = -1, kAfterColumns = -2;
    void SetTestHook(std::function<void(int point)> hook) { m_testHook = std::move(hook); }

    // Seeks the open stream to its start; the fseek result (-1 when no file is open).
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

    bool StopRequested() const;
    void AtTestPoint(int point) const {
        if (m_testHook)
            m_testHook(point);
    }
    // Whether the open file still is the one the line count read (sets m_bChanged if not).
    bool StillTheScannedFile();
    int CountColumnsOfFile(int* columns);
    // ReadColumn in one pass on this thread, for 0-based column j of c, reading no further
    // than limit (-1: the end); *endPos is where the stream is left.
    void ReadColumnOnce(double* out, std::int64_t j, std::int64_t c, int count, std::int64_t limit,
                        std::int64_t* endPos);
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
    int m_nThreads = 1;
    std::int64_t m_nPieceBytes = 0;
    std::unique_ptr<CWorkerPool> m_pPool; // made at the first pass in pieces
};
