// The rows of a table as the stages write them: on the run's thread cell by cell, or on
// several threads, formatted in blocks ahead of the run's thread, which writes them in order.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "FFTRun.h"
#include "WorkerPool.h"

// A block of formatted rows, with the ticks that were set when its formatting began.
class CRowBlock {
public:
    // About 22000 cells a block: enough work that handing it over costs little, little
    // enough that the writer starts soon.
    static int RowsFor(int nCells) { return 22528 / nCells; }

    // The storage is left unwritten: the formatting threads touch it first, each its own
    // block, and only as far as the rows reach.
    CRowBlock(int nRows, int nCells)
        : m_text(std::make_unique_for_overwrite<char[]>(
              static_cast<std::size_t>(nRows) * (19 * static_cast<std::size_t>(nCells) + 1))),
          m_ends(std::make_unique_for_overwrite<std::size_t[]>(static_cast<std::size_t>(nRows))) {}
    void Begin(const CFFTRun& run) {
        for (const ColumnInfo& c : kColumns)
            m_ticked[ColumnIndex(c.column)] = run.IsTicked(c.column);
        m_nLength = 0;
        m_nRows = 0;
    }
    void WriteCellDouble(Column c, double value) {
        if (m_ticked[ColumnIndex(c)])
            m_nLength += static_cast<std::size_t>(FormatCellDouble(&m_text[m_nLength], value));
    }
    void WriteCellInt(Column c, int value) {
        if (m_ticked[ColumnIndex(c)])
            m_nLength += static_cast<std::size_t>(FormatCellInt(&m_text[m_nLength], value));
    }
    void EndRow() {
        m_text[m_nLength++] = '\n';
        m_ends[static_cast<std::size_t>(m_nRows++)] = m_nLength;
    }
    const char* Text() const { return m_text.get(); }
    // The length of the first rows rows.
    std::size_t Length(int rows) const {
        return rows ? m_ends[static_cast<std::size_t>(rows - 1)] : 0;
    }

private:
    std::unique_ptr<char[]> m_text;
    std::unique_ptr<std::size_t[]> m_ends;
    std::size_t m_nLength = 0;
    int m_nRows = 0;
    bool m_ticked[kColumnCount] = {};
};

template <class Row, class Before>
void CFFTRun::WriteRows(int first, int last, int nCells, Row row, Before before) {
    const int blockRows = CRowBlock::RowsFor(nCells);
    // Each row formatted and written in turn on the run's thread.
    auto oneThread = [&] {
        for (int k = first; k <= last; ++k) {
            if (!before(k))
                break; // row k is not written
            row(*this, k);
            if (m_write.HasError())
                break; // the disk is full or failing: the table cannot be complete
        }
    };
    // Two threads would be one formatting and one waiting: only from three on do the rows
    // come faster than one thread writes them itself.
    if (m_nThreads < 3 || last - first + 1 <= blockRows) {
        oneThread();
        return;
    }
    // Blocks are handed out in order and read their ticks in that order, so that a tick
    // changed during the table takes effect from one block on, as a slightly later click
    // would with a reading per cell. At most `ahead` blocks wait for the writer.
    const long long rows = static_cast<long long>(last) - first + 1;
    const long long blocks = (rows + blockRows - 1) / blockRows;
    const int ahead = 2 * m_nThreads;
    std::vector<std::unique_ptr<CRowBlock>> slots;
    std::vector<long long> ready;
    try {
        slots.resize(static_cast<std::size_t>(ahead));
        for (auto& s : slots)
            s = std::make_unique<CRowBlock>(blockRows, nCells);
        ready.assign(static_cast<std::size_t>(ahead), -1);
        if (!m_pPool)
            m_pPool = std::make_unique<CWorkerPool>(std::max(1, m_nThreads - 1));
    } catch (const std::bad_alloc&) {
        // No memory for the blocks ahead: the same rows, one at a time.
        oneThread();
        return;
    }
    CheckPools();
    std::mutex lock;
    std::condition_variable formatters; // a block may begin: its turn came, or room was made
    std::condition_variable writer;     // a block is ready
    long long written = 0, begun = 0;
    bool abandon = false;

    std::thread formatter;
    auto format = [&] {
        m_pPool->Run(blocks, [&](std::int64_t b) {
            CRowBlock& block = *slots[static_cast<std::size_t>(b % ahead)];
            {
                std::unique_lock g(lock);
                formatters.wait(g, [&] { return abandon || (b < written + ahead && begun == b); });
                if (abandon)
                    return;
                block.Begin(*this);
                ++begun;
            }
            formatters.notify_all();
            const long long from = first + b * blockRows;
            const long long to = std::min<long long>(last, from + blockRows - 1);
            for (long long k = from; k <= to; ++k)
                row(block, static_cast<int>(k));
            {
                std::lock_guard g(lock);
                ready[static_cast<std::size_t>(b % ahead)] = b;
            }
            writer.notify_one();
        });
    };
    try {
        formatter = std::thread(format);
    } catch (const std::system_error& e) {
        // No thread to drive the formatters: the run's own thread writes every row.
        NoteFewerThreads(1, e.code().value());
        oneThread();
        return;
    }
    for (long long b = 0; b < blocks; ++b) {
        CRowBlock* block;
        {
            std::unique_lock g(lock);
            writer.wait(g, [&] { return ready[static_cast<std::size_t>(b % ahead)] == b; });
            block = slots[static_cast<std::size_t>(b % ahead)].get();
        }
        const long long from = first + b * blockRows;
        const int count =
            static_cast<int>(std::min<long long>(last, from + blockRows - 1) - from + 1);
        int done = 0;
        while (done < count && before(static_cast<int>(from + done)))
            ++done;
        m_write.WriteText(block->Text(), block->Length(done));
        if (done < count || m_write.HasError())
            break; // a confirmed stop before row from + done, or a failing disk
        {
            std::lock_guard g(lock);
            written = b + 1;
        }
        formatters.notify_all();
    }
    {
        std::lock_guard g(lock);
        abandon = true;
    }
    formatters.notify_all();
    formatter.join();
}

template <class Row, class Before>
RunResult CFFTRun::WriteTable(ColumnTable table, const char* status, const std::string& path,
                              RunResult missing, RunResult failed, int first, int last, Row row,
                              Before before) {
    if (StopRequested())
        return kGoOn; // the stage's stop test: no table
    SetStatus(status);
    if (path.empty())
        return missing;
    if (!OpenTable(table, path))
        return m_bOpenStopped ? kGoOn : failed; // stopped: as a stop before the table
    WriteRows(first, last, ColumnsOf(table), row, before);
    return CloseTable(path) ? kGoOn : failed;
}
