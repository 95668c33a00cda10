// The reader on several threads, the file cut into (tiny) pieces, against the single pass:
// every count, value bit and failure, also with a stop before each call, and
// a file changed at each point of the reading (cut, rewritten, appended to).
#include "ChunkedScan.h"
#include "NumScan.h"
#include "TextReadDblData.h"
#include "WorkerPool.h"

#include "../TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

class ChunkedScanTest : public ::testing::Test {
protected:
    // Writes a file of the test's folder and returns once its times are settled, so that the
    // reader trusts them and uses what counting kept, as for any file not just written.
    std::string Write(const std::string& bytes) {
        const std::string path = WriteFresh(bytes);
        struct stat st;
        while (stat(path.c_str(), &st) == 0 && !StampOf(st).settled)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return path;
    }
    // As Write, at once: the reader then reads the file again to be sure of it.
    std::string WriteFresh(const std::string& bytes) {
        const std::string path = (m_dir.path() / std::to_string(m_nFiles++)).string();
        quavio::test::WriteFile(path, bytes);
        return path;
    }

    quavio::test::TempDir m_dir;
    int m_nFiles = 0;
};

constexpr double kUnset = -12345.5;
// The call before which the stop flag is set: never, or before counting lines, or before the
// first or the second column read.
enum StopAt { kNever = -2, kBeforeLines = -1, kBeforeRead1 = 0, kBeforeRead2 = 1 };

// Everything a caller can see of the three calls on one file, as one list of numbers: return
// codes, counts, stop results and the bits of every value slot.
std::vector<std::int64_t>
Observe(const std::string& path, int threads, std::int64_t piece, int stopAt,
        const std::function<void(int)>& hook = std::function<void(int)>()) {
    CWorkerPool pool(threads);
    CTextReadDblData r;
    r.SetPool(pool);
    r.SetPieceBytes(piece);
    r.SetTestHook(hook);
    std::atomic<int> stop{0};
    r.SetStopFlag(&stop);
    if (!r.OpenRead(path.c_str()))
        return {-1};
    std::vector<std::int64_t> seen;
    auto note = [&](std::int64_t rc) { seen.insert(seen.end(), {rc, r.WasStopped()}); };
    if (stopAt == kBeforeLines)
        stop = 1;
    int lines = -1, columns = -1;
    note(r.CountLines(&lines));
    note(r.CountColumns(&columns));
    seen.insert(seen.end(), {lines, columns});
    // The first read may use what counting kept, the second reads the file again.
    const int reads[][2] = {
        {2, lines / 2 + 1}, {columns, lines + 3}, {1, 1}, {columns + 1, 2}, {0, 2}, {1, lines}};
    for (int k = 0; k < 6; ++k) {
        if (stopAt == k)
            stop = 1;
        const int count = std::max(1, reads[k][1]);
        std::vector<double> x(static_cast<std::size_t>(count) + 1, kUnset);
        note(r.ReadColumn(x.data(), reads[k][0], count));
        // Where a stopped read got to is the stop's moment: only that it stopped is compared.
        if (r.WasStopped()) {
            seen.back() = -1;
            continue;
        }
        for (double v : x) {
            std::int64_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            seen.push_back(bits);
        }
    }
    return seen;
}

// The single pass's view of path against the view in pieces, for several thread counts and
// piece sizes (piece 0: the reader's own choice, pieces only for large files).
void ExpectSameInPieces(const std::string& path, std::initializer_list<std::int64_t> pieces,
                        std::initializer_list<int> stops = {kNever}) {
    for (int stopAt : stops) {
        const std::vector<std::int64_t> single = Observe(path, 1, 0, stopAt);
        for (int threads : {2, 3, 8})
            for (std::int64_t piece : pieces)
                ASSERT_EQ(Observe(path, threads, piece, stopAt), single)
                    << path << ": " << threads << " threads, pieces of " << piece << ", stop at "
                    << stopAt;
    }
}

// The two passes' summaries, field by field, for a line limit that may be exceeded.
void ExpectSameSummary(const std::string& path, std::int64_t maxLines, std::int64_t piece,
                       CWorkerPool& pool) {
    FILE* fp = std::fopen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    auto a = ScanTextData(fileno(fp), maxLines);
    auto b = ScanTextDataInChunks(fileno(fp), maxLines, nullptr, pool, piece);
    std::fclose(fp);
    SCOPED_TRACE(path + " limit " + std::to_string(maxLines));
    EXPECT_EQ(a->bTooManyLines, b->bTooManyLines);
    EXPECT_EQ(a->bStopped, b->bStopped);
    if (a->bTooManyLines)
        return; // the single pass stopped somewhere past the limit
    EXPECT_EQ(a->nNewlines, b->nNewlines);
    EXPECT_EQ(a->nValues, b->nValues);
    EXPECT_EQ(a->bScanOk, b->bScanOk);
    EXPECT_EQ(a->nEndOffset, b->nEndOffset);
}

std::string Rows(int lines, int columns, const char* sep = "\t") {
    std::string text;
    for (int i = 0; i < lines; ++i)
        for (int j = 0; j < columns; ++j)
            text += std::to_string(i * 0.25 - j) + (j + 1 < columns ? sep : "\n");
    return text;
}

// How a writer beside the run changes the file.
enum class Change {
    Cut,     // truncated to half its size
    Rewrite, // emptied and written again, as many bytes of one long item and a line end
    Append,  // rows added at its end, as a data logger does
    Digits,  // every digit changed in place: as many bytes, lines and items, other values
};

std::string OtherDigits(std::string text) {
    for (char& ch : text)
        if (ch >= '0' && ch <= '9')
            ch = static_cast<char>('0' + (ch - '0' + 1) % 10);
    return text;
}

void ChangeFile(const std::string& path, Change how) {
    const auto size = static_cast<std::size_t>(std::filesystem::file_size(path));
    if (how == Change::Digits) {
        const std::string bytes = OtherDigits(quavio::test::ReadFile(path));
        const int fd = open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
        close(fd);
        return;
    }
    if (how == Change::Cut) {
        ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(size / 2)), 0);
        return;
    }
    const std::string bytes =
        how == Change::Rewrite ? std::string(size - 1, '9') + "\n" : Rows(50, 3, " ");
    const int fd = open(path.c_str(), O_WRONLY | (how == Change::Rewrite ? O_TRUNC : O_APPEND));
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
}

// Which call of the three first gives up on a changed file (0: none does).
enum FailedCall { kNoCall, kLinesCall, kColumnsCall, kReadCall };

// The three calls of a run on path, the file changed at point (a piece's number, or
// kAfterLines, kAfterColumns): the first call that fails, which must report the change.
int FirstFailedCall(const std::string& path, int threads, std::int64_t piece, int point,
                    Change how) {
    CWorkerPool pool(threads);
    CTextReadDblData r;
    r.SetPool(pool);
    r.SetPieceBytes(piece);
    bool changed = false;
    r.SetTestHook([&](int at) {
        if (at == point && !changed) {
            changed = true;
            ChangeFile(path, how);
        }
    });
    EXPECT_NE(r.OpenRead(path.c_str()), nullptr);
    int lines = 0, columns = 0;
    int failed = kNoCall;
    if (!r.CountLines(&lines))
        failed = kLinesCall;
    else if (!r.CountColumns(&columns))
        failed = kColumnsCall;
    else {
        std::vector<double> x(static_cast<std::size_t>(lines));
        if (!r.ReadColumn(x.data(), 2, lines))
            failed = kReadCall;
    }
    EXPECT_TRUE(changed) << "the file was not changed at " << point;
    EXPECT_EQ(r.WasChanged(), failed != kNoCall);
    EXPECT_FALSE(r.WasStopped());
    return failed;
}

} // namespace

TEST_F(ChunkedScanTest, TrickyFilesGiveTheSinglePassResults) {
    const std::string fixtures[] = {
        "",
        "\n",
        "1",
        "1 2\n3 4",              // no final newline
        "1 2\r\n3 4\r\n5 6\r\n", // CR LF
        "\xEF\xBB\xBF"
        "1 2\n3 4\n",            // a byte order mark fails the first item
        "1 2   \n3 4 \t \n\n\n", // trailing blanks, empty lines
        "\n\n1 2\n\n3 4\n\n",
        "1 2\n3 x\n4 5\n6 7\n", // a failure in the middle: the rest only counted
        "1 2\n3 4\n5 6\n7 x",
        "x 1 2\n3 4\n",
        "1-2-3 4e5-6\n+.5 -.5e-3\n", // items that follow each other without white space
        "inf -infinity nan\n1 2 3\n",
        "1 in\n2 3\n4 5\n", // a failed item that takes the blank after it
        "1 infinit\n2\n3\n",
        "1 2\n- 3\n4 5\n",
        "1e+ 2\n3 1e\n",
        "0x1p3 0x 5\n",
        "1 2\n1.5.5 3\n",
        std::string("1 2\n3\0 4\n5 6\n", 13), // a zero byte inside an item
        "\v1\f2\r3\n4\t5 6\n",
        "1e400 -1e400 4e-330\n123456789012345678901234567890 0.1\n",
    };
    for (const std::string& text : fixtures) {
        // Repeated, so that the tiny pieces land at many places of each case.
        const std::string path = Write(text + text + text);
        ExpectSameInPieces(path, {1, 2, 3, 7, 64},
                           {kNever, kBeforeLines, kBeforeRead1, kBeforeRead2});
        // Just written, the file is read again at the end of each call: nothing else changes.
        for (int threads : {1, 3})
            EXPECT_EQ(Observe(WriteFresh(text + text + text), threads, 2, kNever),
                      Observe(path, 1, 0, kNever));
    }
}

TEST_F(ChunkedScanTest, RandomMalformedFilesGiveTheSinglePassResults) {
    std::mt19937_64 rng(2718);
    const char* items[] = {"1",  "-2.5", "3e2", ".5", "+7",    "0x1p3", "inf",    "-nan",
                           "1e", "1e+",  "12",  "0",  "-0",    "1e400", "4e-330", "nan(1)",
                           "x",  "0x",   "-",   ".",  "1.5.5", "12abc", "in",     "infinit"};
    const char* seps[] = {" ", "\t", "\n", "\r\n", "  ", "\n\n", "\r", "\v", "\f", ""};
    CWorkerPool pool(3);
    for (int k = 0; k < 200; ++k) {
        std::string text;
        const int n = 1 + static_cast<int>(rng() % 80);
        const bool clean = rng() % 2;
        for (int i = 0; i < n; ++i) {
            text += items[rng() % (clean ? 16 : 24)];
            text += seps[rng() % (clean ? 9 : 10)];
        }
        const std::string path = Write(text);
        ExpectSameInPieces(path, {1, 4, 16}, {kNever, kBeforeRead1});
        for (std::int64_t limit : {2, 10, 1000})
            ExpectSameSummary(path, limit, 3, pool);
    }
}

TEST_F(ChunkedScanTest, FilesBeyondWhatThePiecesKeepGiveTheSinglePassResults) {
    // Ten values a line, and one line of many values: the pieces keep only some, and read the
    // rest again. A failure after a long run, and long items and blank runs across pieces.
    ExpectSameInPieces(Write(Rows(6000, 10, " ")), {4096, 100000});
    ExpectSameInPieces(Write(Rows(1, 30000, " ")), {4096, 50000});
    ExpectSameInPieces(Write(Rows(20000, 3) + "1 x\n" + Rows(100, 3)), {8192, 0});
    ExpectSameInPieces(
        Write("1 2\n" + std::string(300000, '9') + " 4\n" + std::string(300000, ' ') + "5 6\n"),
        {1000, 65536});
    // Large enough to be read in pieces of the reader's own choice.
    ExpectSameInPieces(Write(Rows(300000, 3)), {0});
}

TEST_F(ChunkedScanTest, AStopDuringAPassInPiecesEndsItAsTheSinglePass) {
    const std::string path = Write(Rows(400000, 3));
    for (int delayUs : {0, 200, 1000, 3000, 10000}) {
        CWorkerPool pool(4);
        CTextReadDblData r;
        r.SetPool(pool);
        r.SetPieceBytes(65536);
        std::atomic<int> stop{0};
        r.SetStopFlag(&stop);
        ASSERT_NE(r.OpenRead(path.c_str()), nullptr);
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
            stop = 1;
        });
        int lines = -1, columns = -1;
        const int rcLines = r.CountLines(&lines);
        const bool stoppedLines = r.WasStopped();
        int rcColumns = 0, rcRead = 0;
        std::vector<double> x(400000, kUnset);
        if (!stoppedLines) {
            rcColumns = r.CountColumns(&columns);
            rcRead = r.ReadColumn(x.data(), 2, 400000);
        }
        stopper.join();
        if (stoppedLines) { // as the single pass ends at a stop: no lines, nothing kept
            EXPECT_EQ(rcLines, 0);
            EXPECT_EQ(lines, 0);
        } else {
            EXPECT_EQ(lines, 400000);
            EXPECT_EQ(rcColumns, 1);
            EXPECT_EQ(columns, 3);
            // Stopped (0) or read completely (1): never a partial read reported as complete.
            EXPECT_EQ(rcRead, r.WasStopped() ? 0 : 1);
            if (rcRead == 1) {
                std::vector<double> y(400000, kUnset);
                CTextReadDblData one;
                ASSERT_NE(one.OpenRead(path.c_str()), nullptr);
                int l = 0, c = 0;
                one.CountLines(&l);
                one.CountColumns(&c);
                one.ReadColumn(y.data(), 2, 400000);
                EXPECT_EQ(std::memcmp(x.data(), y.data(), x.size() * sizeof(double)), 0);
            }
        }
    }
}

// A file cut or rewritten while it is read: the call reading it then fails (the run ends with
// its error) rather than give counts or values of no one file, on one thread and in pieces. The
// pieces used to read the part after the cut from the file as it was then.
TEST_F(ChunkedScanTest, AFileChangedWhileReadFailsTheCallThatReadsIt) {
    struct Case {
        int columns;
        int point; // a piece's number, or when a count ends
        Change how;
        bool inPieces; // the change only the pieces can see
        int failed;
    };
    const int kAfterLines = CTextReadDblData::kAfterLines;
    const int kAfterColumns = CTextReadDblData::kAfterColumns;
    const Case cases[] = {
        {3, 0, Change::Cut, false, kLinesCall},
        {3, 2, Change::Cut, true, kLinesCall},
        {10, 5, Change::Cut, true, kLinesCall},
        {3, 2, Change::Rewrite, true, kLinesCall},
        {10, 3, Change::Rewrite, true, kLinesCall},
        {3, kAfterLines, Change::Cut, false, kColumnsCall},
        {10, kAfterLines, Change::Cut, false, kColumnsCall},
        {3, kAfterColumns, Change::Cut, false, kReadCall},
        {10, kAfterColumns, Change::Cut, false, kReadCall},
        // The file is read again when its times changed: the column count sees it.
        {10, kAfterLines, Change::Rewrite, false, kColumnsCall},
        {10, kAfterColumns, Change::Rewrite, false, kReadCall},
    };
    // Enough lines for values beyond what the single pass and each piece keep.
    const std::string text[] = {Rows(20000, 3, " "), Rows(20000, 10, " ")};
    for (const Case& c : cases) {
        for (int threads : {1, 3}) {
            if (c.inPieces && threads == 1)
                continue;
            SCOPED_TRACE(std::to_string(c.columns) + " columns, change " +
                         std::to_string(static_cast<int>(c.how)) + " at " +
                         std::to_string(c.point) + ", " + std::to_string(threads) + " threads");
            const std::string path = Write(text[c.columns == 10]);
            EXPECT_EQ(FirstFailedCall(path, threads, 262144, c.point, c.how), c.failed);
        }
    }
}

// Every digit of the file changed while it is read, the counts kept: between the passes the
// next call fails (its times changed, and what counting kept is no longer the file's); during
// the line count the run gives what the file as it is now gives, or fails. They used to give
// values of the file before with counts of the file after, or a mix of both.
TEST_F(ChunkedScanTest, AFileRewrittenWithOtherNumbersFailsOrGivesItsNewResults) {
    const int kAfterLines = CTextReadDblData::kAfterLines;
    const int kAfterColumns = CTextReadDblData::kAfterColumns;
    for (int columns : {3, 10}) {
        const std::string text = Rows(20000, columns, " ");
        const std::vector<std::int64_t> after = Observe(Write(OtherDigits(text)), 1, 0, kNever);
        for (int threads : {1, 3}) {
            for (const auto& [point, failed] :
                 {std::pair{kAfterLines, kColumnsCall}, std::pair{kAfterColumns, kReadCall}}) {
                SCOPED_TRACE(std::to_string(columns) + " columns, " + std::to_string(threads) +
                             " threads, rewritten at " + std::to_string(point));
                EXPECT_EQ(FirstFailedCall(Write(text), threads, 262144, point, Change::Digits),
                          failed);
            }
            // In the line count: which pieces read the file before is up to the threads.
            const int point = threads == 1 ? 0 : 2;
            SCOPED_TRACE(std::to_string(columns) + " columns, " + std::to_string(threads) +
                         " threads, rewritten at piece " + std::to_string(point));
            const std::string path = Write(text);
            const std::vector<std::int64_t> seen =
                Observe(path, threads, 262144, kNever, [&, done = false](int at) mutable {
                    if (at == point && !done) {
                        done = true;
                        ChangeFile(path, Change::Digits);
                    }
                });
            if (threads == 1 || seen[0] != 0) { // a line count that failed ends the run
                EXPECT_EQ(seen, after);
            }
        }
    }
}

// Rows appended while the file is read change nothing: every call gives what the file as it
// was at the line count gives, at each point, on one thread and in pieces, also when the
// reader sees the append by the file's times.
TEST_F(ChunkedScanTest, RowsAppendedWhileReadChangeNothing) {
    for (int columns : {3, 10}) {
        const std::string text = Rows(20000, columns, " ");
        const std::vector<std::int64_t> unchanged = Observe(Write(text), 1, 0, kNever);
        for (int threads : {1, 3})
            for (int point : {0, 2, CTextReadDblData::kAfterLines, CTextReadDblData::kAfterColumns})
                for (bool settled : {false, true}) {
                    SCOPED_TRACE(std::to_string(columns) + " columns, " + std::to_string(threads) +
                                 " threads, appended at " + std::to_string(point) +
                                 (settled ? ", settled" : ""));
                    const std::string path = settled ? Write(text) : WriteFresh(text);
                    bool appended = false;
                    EXPECT_EQ(Observe(path, threads, 262144, kNever,
                                      [&](int at) {
                                          if (at == point && !appended) {
                                              appended = true;
                                              ChangeFile(path, Change::Append);
                                          }
                                      }),
                              unchanged);
                    EXPECT_EQ(appended, threads > 1 || point < 1);
                }
    }
}
