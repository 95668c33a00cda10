// The rows of a table as the stages write them: on the run's thread cell by cell, or on
// several threads, formatted in blocks ahead of the run's thread, which writes them in order.
#pragma once

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <optional>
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
void CFFTRun::WriteRows(CTextTableRW& out, int first, int last, int nCells, Row row,
                        Before before) {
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
    const int threads = m_pool.Threads();
    const bool own = &out == &m_write; // the run's own table, not one written ahead
    if (own && (threads < 3 || last - first + 1 <= blockRows)) {
        oneThread();
        return;
    }
    // Blocks are begun in order on the run's thread, each reading the ticks as it begins, so
    // that a tick changed during the table takes effect from one block on, as a slightly later
    // click would with a reading per cell. The pool formats them; at most `ahead` are begun
    // and not yet written, and the slot of a block written begins the next.
    const long long rows = static_cast<long long>(last) - first + 1;
    const long long blocks = (rows + blockRows - 1) / blockRows;
    const int ahead = 2 * std::max(threads, 2);
    std::vector<std::unique_ptr<CRowBlock>> slots;
    const CWorkerPool::Task format = [&](std::int64_t b) {
        CRowBlock& block = *slots[static_cast<std::size_t>(b % ahead)];
        const long long from = first + b * blockRows;
        const long long to = std::min<long long>(last, from + blockRows - 1);
        for (long long k = from; k <= to; ++k)
            row(block, static_cast<int>(k));
    };
    // The formatters beside the run's thread, which writes. Ended (blocks not begun dropped,
    // those being formatted waited for) before the slots are.
    std::optional<CWorkerPool::CTaskGroup> formatters;
    try {
        slots.resize(static_cast<std::size_t>(ahead));
        for (auto& s : slots)
            s = std::make_unique<CRowBlock>(blockRows, nCells);
        formatters.emplace(m_pool.Pool(), format, std::max(threads - 1, 1), ahead);
    } catch (const std::bad_alloc&) {
        if (!own)
            throw; // the table ahead is left to the run's turn
        // No memory for the blocks ahead: the same rows, one at a time.
        oneThread();
        return;
    }
    long long begun = 0;
    auto begin = [&] {
        slots[static_cast<std::size_t>(begun++ % ahead)]->Begin(*this);
        formatters->Add();
    };
    while (begun < std::min<long long>(blocks, ahead))
        begin();
    for (long long b = 0; b < blocks; ++b) {
        formatters->Collect();
        const CRowBlock& block = *slots[static_cast<std::size_t>(b % ahead)];
        const long long from = first + b * blockRows;
        const int count =
            static_cast<int>(std::min<long long>(last, from + blockRows - 1) - from + 1);
        int done = 0;
        while (done < count && before(static_cast<int>(from + done)))
            ++done;
        out.WriteText(block.Text(), block.Length(done));
        if (done < count || out.HasError())
            break; // a confirmed stop before row from + done, or a failing disk
        if (begun < blocks)
            begin();
    }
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
    WriteRows(m_write, first, last, ColumnsOf(table), row, before);
    return CloseTable(path) ? kGoOn : failed;
}

template <class Row>
bool CFFTRun::WriteAheadTable(int i, ColumnTable table, const std::string& path, int first,
                              int last, Row row) {
    CAhead& a = *m_pAhead;
    // A stop, or the run's end, leaves the table to the run's turn (where a stop answered No
    // writes it after all).
    bool cut = false;
    auto goOn = [&](int) {
        cut = cut || a.bAbandon.load(std::memory_order_relaxed) || StopRequested();
        return !cut;
    };
    if (!a.bTables || path.empty() || !goOn(first))
        return false; // the run's turn writes it, or tells why not
    CTextTableRW& t = a.tables[i];
    t.SetTemporaryOnly(true);
    try {
        if (!t.OpenWrite(path.c_str()))
            return false;
        const std::string heading = Observer().TableHeading(table, path);
        t.WriteText(heading.data(), heading.size());
        a.headingLines[i] = std::count(heading.begin(), heading.end(), '\n');
        WriteRows(t, first, last, ColumnsOf(table), row, goOn);
    } catch (const std::bad_alloc&) {
        t.Abandon();
        return false;
    }
    if (cut || t.HasError() || !t.FinishUnplaced()) {
        t.Abandon(); // a failing disk fails the same way in the run's turn
        return false;
    }
    return true;
}

template <class Before>
RunResult CFFTRun::PlaceAheadTable(int i, ColumnTable table, const char* status,
                                   const std::string& path, RunResult failed, int first, int last,
                                   Before before) {
    if (StopRequested())
        return kGoOn; // the stage's stop test: no table (EndAhead removes it)
    SetStatus(status);
    CTextTableRW& t = m_pAhead->tables[i];
    Observer().OnTableOpened(table, path);
    int k = first;
    while (k <= last && before(k))
        ++k;
    errno = 0;
    // A confirmed stop before row k keeps the rows before it, as in the run's turn.
    if ((k > last || t.KeepLines(m_pAhead->headingLines[i] + (k - first))) && t.Place())
        return kGoOn;
    NoteFailure(path, errno);
    t.Abandon();
    return failed;
}
