// The later stages ahead of their turn: started once the spectrum is computed, on the run's
// pool threads, while the run's own thread writes the spectrum table.
#include "TableRows.h"

#include <filesystem>
#include <new>
#include <sys/statvfs.h>

namespace {
// Room for what the tables ahead may hold at once: every table of the run twice over, so that
// writing ahead cannot take the room an earlier table needs.
bool RoomFor(const std::string& path, std::uint64_t bytes) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty())
        folder = ".";
    struct statvfs fs {};
    return statvfs(folder.c_str(), &fs) == 0 &&
           static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize >= 2 * bytes;
}
} // namespace

bool CFFTRun::CanWorkAhead() const {
    // The averaged spectra's tables come between; without a spectrum table nothing overlaps.
    return (m_run.m_bIFFT || m_run.m_bZiko) && !m_run.m_spectral.Averages() &&
           !m_run.m_strFFT.empty() && m_pool.Pool() && !StopRequested();
}

bool CFFTRun::CanWriteAhead() const {
    // Ticks that a dialog may change are read as each table's rows are formatted, in turn:
    // there only the transforms go ahead.
    for (const CTickReader& tick : m_ticks)
        if (!tick.IsFixed())
            return false;
    // The run's tables in bytes: rows times their ticked cells.
    const std::uint64_t n = static_cast<std::uint64_t>(m_fft.m_bufOut.m_nCount);
    auto bytes = [&](ColumnTable table, std::uint64_t rows) {
        std::uint64_t cells = 0;
        for (int i = 1; i <= ColumnsOf(table); ++i)
            cells += IsTicked(ColumnOf(table, i)) ? 1 : 0;
        return rows * (19 * cells + 1);
    };
    const std::uint64_t all = bytes(ColumnTable::Spectrum, n / 2) + bytes(ColumnTable::Inverse, n) +
                              bytes(ColumnTable::AutoCorr, n / 2 + 1);
    return (!m_run.m_bIFFT || m_run.m_strIFFT.empty() || RoomFor(m_run.m_strIFFT, all)) &&
           (!m_run.m_bZiko || m_run.m_strZIKO.empty() || RoomFor(m_run.m_strZIKO, all));
}

const CComplexNum* CFFTRun::StartAhead(CMemBuffBase<double>& samples, double dMean) {
    if (!CanWorkAhead())
        return nullptr;
    const std::size_t bins = static_cast<std::size_t>(m_fft.m_bufOut.m_nCount) / 2 + 1;
    const CComplexNum* rows = nullptr;
    try {
        if (m_pView && m_pView->spectrum.size() == bins) {
            rows = m_pView->spectrum.data(); // the view's copy of the very bins
        } else {
            // The samples' buffer, N + 2 values: room for bins 0 to N/2 (made again should the
            // run have freed it).
            if (static_cast<std::size_t>(samples.m_nCount) < 2 * bins)
                samples.Resize(static_cast<int>(2 * bins), false);
            if (!samples.m_pBuff)
                return nullptr; // no memory to go ahead: each stage in its turn
            CComplexNum* to = reinterpret_cast<CComplexNum*>(samples.m_pBuff);
            m_fft.CopyOutput(to, static_cast<std::int64_t>(bins));
            rows = to;
        }
        m_pAhead = std::make_unique<CAhead>();
        m_pAhead->bTables = CanWriteAhead();
        m_pAhead->task = [this, dMean](std::int64_t) { RunAhead(dMean); };
        m_pAhead->group.emplace(m_pool.Pool(), m_pAhead->task);
    } catch (const std::bad_alloc&) {
        // No memory to go ahead: each stage in its turn.
        m_pAhead.reset();
        return nullptr;
    }
    m_pAhead->group->Add();
    return rows;
}

void CFFTRun::RunAhead(double dMean) {
    CAhead& a = *m_pAhead;
    {
        std::lock_guard lock(a.lock);
        a.bStarted = true;
    }
    if (!m_run.m_bIFFT) {
        if (m_run.m_bZiko && GoOnAhead())
            AutoCorrelationAhead();
    } else {
        InverseAhead(dMean);
        // The autocorrelation on another pool thread while this one writes the inverse table
        // (or on this one after it, should no thread be free).
        std::optional<CWorkerPool::CTaskGroup> beside;
        if (m_run.m_bZiko && GoOnAhead()) {
            a.autoCorrTask = [this](std::int64_t) {
                if (GoOnAhead())
                    AutoCorrelationAhead();
            };
            beside.emplace(m_pool.Pool(), a.autoCorrTask);
            beside->Add();
        }
        InverseTableAhead(dMean);
        if (beside)
            beside->Wait();
    }
    std::lock_guard lock(a.lock);
    a.bEnded = true;
    a.changed.notify_all();
}

bool CFFTRun::GoOnAhead() const {
    return !m_pAhead->bAbandon.load(std::memory_order_relaxed) && !StopRequested();
}

void CFFTRun::MarkAhead(AheadPart part, bool done) {
    CAhead& a = *m_pAhead;
    std::lock_guard lock(a.lock);
    a.state[static_cast<int>(part)] = done ? AheadState::Done : AheadState::Left;
    a.changed.notify_all();
}

bool CFFTRun::DoneAhead(AheadPart part) {
    if (!m_pAhead)
        return false;
    CAhead& a = *m_pAhead;
    std::unique_lock lock(a.lock);
    if (!a.bStarted) {
        // No pool thread has begun it: the run's thread does it now.
        lock.unlock();
        a.group->Wait();
        lock.lock();
    }
    const AheadState& state = a.state[static_cast<int>(part)];
    a.changed.wait(lock, [&] { return state != AheadState::Pending || a.bEnded; });
    return state == AheadState::Done;
}

void CFFTRun::EndAhead() {
    if (!m_pAhead)
        return;
    m_pAhead->bAbandon = true;
    m_pAhead->group.reset(); // waits for the task (or drops it, not begun)
    // A run that ended before its inverse stage shows no inverse transform.
    if (!m_pAhead->bInverseTold && m_pView)
        m_pView->reconstructed.clear();
    m_pAhead.reset(); // the tables not placed are removed
}
