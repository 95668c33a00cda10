// The result-table writer: one table at a time through a stream with a large buffer, and the
// errors on which a table's completeness depends (write errors, a failing close). The file is
// the output writer's (COutputFile): a table bound for a regular file is written beside it and
// takes its name only when it closes without error, so a failed, abandoned or killed run leaves
// the previous file as it was.
#pragma once

#include "OutputFile.h"
#include "TextRW.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CTextTableRW : public CTextRW {
public:
    CTextTableRW() = default;
    ~CTextTableRW() override;

    // Opens the table with a 1 MiB stream buffer, so that a cell costs a copy, not a call. A
    // regular file (or a new one) is written to a temporary file in its folder; a pipe, a device
    // or a link of /proc (standard output) is written directly. Null on failure (errno).
    FILE* OpenWrite(const char* path) override;
    void WriteString(const char* text) override;
    // Writes length bytes of text; the stream is used by one thread only. A long text (a block
    // of rows) is written from text itself, after the bytes the stream holds.
    void WriteText(const char* text, std::size_t length);
    // True once a write to the open table has failed.
    bool HasError() const;
    // Closes the table; true when no write failed and the close itself succeeded, so that
    // every byte reached the file, which then takes the table's name. False when no file was
    // open; on false the previous file of that name is left untouched.
    bool CloseChecked();
    // CloseChecked in two steps, for a table written ahead of its turn: the writing ends (false
    // when a write or the close failed: the file is then abandoned, errno telling why), and
    // later the file takes the table's name.
    bool FinishUnplaced();
    bool Place();
    // Of a table whose writing has ended unplaced, keeps the first `lines` lines (all of them
    // when it has fewer); false with errno when the file could not be read or cut.
    bool KeepLines(std::int64_t lines);
    // Refuses, as OpenWrite's failure, a table that could not be written to a temporary file
    // (a device, a pipe, a folder that takes no new file), so that nothing reaches the path
    // before Place.
    void SetTemporaryOnly(bool only) { m_out.SetTemporaryOnly(only); }
    // Closes the table without placing it: its temporary file is removed (a table written
    // directly keeps what reached it). Close() and the destructor do the same.
    void Abandon();
    void Close() override;

    // The run's stop flag: an open that waits for a FIFO's reader ends when it is not 0, and
    // a write that waits for room in a pipe (FIFO, socket, terminal) ends when test, asked
    // then, says true (the table then has an error and takes no more bytes).
    void SetStopFlag(const std::atomic<int>* stop) { m_out.SetStopFlag(stop); }
    void SetStopTest(std::function<bool()> test) { m_out.SetStopTest(std::move(test)); }
    // True when the last OpenWrite failed because the stop flag ended its wait, or a write to
    // the open table was ended by a stop.
    bool WasStopped() const { return m_out.WasStopped(); }

    // Tests only: false writes through a named temporary file, as on a file system without
    // unnamed ones.
    static void UseUnnamedTemporaries(bool use);

private:
    std::unique_ptr<char[]> m_buffer;
    COutputFile m_out;
    bool m_bDirectError = false; // a write of a long text from the caller's memory failed
};
