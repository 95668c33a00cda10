// Line count, column count and column values of a text data file. The line-count pass also
// reads the numbers and keeps what the two later calls need, so a typical file is read once.
#include "TextReadDblData.h"

#include "NumScan.h"

#include <climits>
#include <sys/stat.h>

namespace {

// Values kept beyond three per line, for files whose first lines hold more.
constexpr std::int64_t kCacheSlack = 2 * static_cast<std::int64_t>(TextScanSummary::kBlock);

bool StatFile(int fd, TextScanSummary* s) {
    struct stat st;
    if (fstat(fd, &st) != 0)
        return false;
    s->dev = st.st_dev;
    s->ino = st.st_ino;
    s->size = st.st_size;
    s->mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

} // namespace

std::unique_ptr<TextScanSummary> ScanTextData(int fd, std::int64_t maxLines) {
    auto s = std::make_unique<TextScanSummary>();
    StatFile(fd, s.get());
    CNumberReader rd(fd, 0);
    bool caching = true;
    double* slot = nullptr; // next free place in the last block
    std::size_t left = 0;   // free places in the last block
    double v = 0.0;
    for (;;) {
        const std::int64_t before = rd.Offset();
        const int r = rd.Next(&v);
        if (r == 1) {
            if (caching) {
                if (left == 0) {
                    // A new block only while the cache stays within three values per line.
                    const std::int64_t kb = static_cast<std::int64_t>(TextScanSummary::kBlock);
                    if (s->nCached + kb <= 3 * rd.Newlines() + kCacheSlack) {
                        s->blocks.push_back(
                            std::make_unique_for_overwrite<double[]>(TextScanSummary::kBlock));
                        s->blockOffsets.push_back(before);
                        slot = s->blocks.back().get();
                        left = TextScanSummary::kBlock;
                    } else {
                        caching = false;
                        s->nResumeOffset = before;
                    }
                }
                if (caching) {
                    *slot++ = v;
                    --left;
                    ++s->nCached;
                }
            }
            ++s->nValues;
            if (rd.Newlines() > maxLines)
                break;
            continue;
        }
        if (rd.Newlines() > maxLines)
            break;
        s->bScanOk = r == -1;
        s->nEndOffset = rd.Offset();
        if (r == 0)
            rd.CountRemainingNewlines(maxLines);
        break;
    }
    if (caching)
        s->nResumeOffset = s->nEndOffset; // everything cached: nothing to resume
    s->nNewlines = rd.Newlines();
    s->bTooManyLines = s->nNewlines > maxLines;
    return s;
}

CTextReadDblData::CTextReadDblData() = default;

CTextReadDblData::~CTextReadDblData() = default;

int CTextReadDblData::Rewind() {
    return m_fp ? std::fseek(m_fp, 0, SEEK_SET) : -1;
}

// The summary of the line-count pass, if it describes the file now open.
static const TextScanSummary* CurrentScan(const std::unique_ptr<TextScanSummary>& scan, FILE* fp) {
    if (!scan || !fp)
        return nullptr;
    TextScanSummary now;
    if (!StatFile(fileno(fp), &now) || now.dev != scan->dev || now.ino != scan->ino ||
        now.size != scan->size || now.mtimeNs != scan->mtimeNs)
        return nullptr;
    return scan.get();
}

int CTextReadDblData::CountLines(int* lines) {
    m_pScan.reset();
    std::int64_t n = 0;
    if (m_fp) {
        Rewind();
        // More lines than an int holds: reported as a failure with a count of 0.
        m_pScan = ScanTextData(fileno(m_fp), INT_MAX);
        if (m_pScan->bTooManyLines)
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
    if (m_fp) {
        Rewind();
        std::int64_t end = 0;
        if (const TextScanSummary* s = CurrentScan(m_pScan, m_fp)) {
            total = s->nValues;
            ok = s->bScanOk;
            end = s->nEndOffset;
        } else {
            CNumberReader rd(fileno(m_fp), 0);
            double v = 0.0;
            int r;
            while ((r = rd.Next(&v)) == 1)
                ++total;
            ok = r == -1;
            end = rd.Offset();
        }
        fseeko(m_fp, end, SEEK_SET);
    }
    if (m_nLines < 1)
        return 0;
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

int CTextReadDblData::ReadColumn(double* out, int column, int count) {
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
        // The stream position after that value, found again from its block's start.
        const std::size_t b = static_cast<std::size_t>(last / TextScanSummary::kBlock);
        CNumberReader rd(fd, s->blockOffsets[b]);
        double v = 0.0;
        for (std::int64_t k = last % TextScanSummary::kBlock; k >= 0; --k)
            rd.Next(&v);
        endPos = rd.Offset();
    } else if (s && (!inRange || s->nCached == s->nValues)) {
        endPos = s->nEndOffset; // every value was looked at
    } else {
        CNumberReader rd(fd, s ? s->nResumeOffset : 0);
        std::int64_t n = s ? s->nCached : 0;
        double v = 0.0;
        while (stored < count && rd.Next(&v) == 1) {
            if (n % c == j)
                out[stored++] = v;
            ++n;
        }
        endPos = rd.Offset();
    }
    fseeko(m_fp, endPos, SEEK_SET);
    if (m_pScan) { // the values have served; the counts stay
        m_pScan->blocks.clear();
        m_pScan->blockOffsets.clear();
        m_pScan->nCached = 0;
        m_pScan->nResumeOffset = 0;
    }
    return 1;
}
