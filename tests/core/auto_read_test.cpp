// The run's data reader: under both rules every file the strict reader reads gives its counts
// and values bit for bit; the auto rules read the files of common tools; a refusal names its
// line and text; the notes carry what the warnings tell.
#include "AutoReadDblData.h"
#include "Language.h"
#include "TextReadDblData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "../TestSupport.h"

namespace fs = std::filesystem;
using quavio::test::ReadFile;
using quavio::test::TempDir;

namespace {

// Fills the buffers before a read, so a slot the reader did not write can be told from one it did.
constexpr double kUnset = -12345.5;

// Everything one reader answers for one file. Two readers agree when their records are equal,
// return codes and untouched slots included.
struct Read {
    // The -7 stays where a call was not made, so a reader that stops early differs from one that
    // went on and returned 0.
    int rcLines = -7, lines = -7, rcColumns = -7, columns = -7;
    // Column values for each (column, count) asked, as bits; unset slots stay kUnset.
    std::vector<std::vector<std::uint64_t>> values;
    bool operator==(const Read&) const = default;
};

// Comparing bits instead of doubles lets a NaN equal the same NaN and keeps -0 apart from 0. With
// a plain comparison, a column holding a NaN would not even equal itself.
std::vector<std::uint64_t> Bits(const std::vector<double>& v) {
    std::vector<std::uint64_t> b(v.size());
    std::memcpy(b.data(), v.data(), v.size() * sizeof(double));
    return b;
}

// The three calls as a run makes them, then reads of several columns and counts.
template <class R> Read ReadAll(R& r, const std::string& path) {
    Read out;
    // A failed open leaves the start values, so two readers that both fail to open a file compare
    // as equal.
    if (!r.OpenRead(path.c_str()))
        return out;
    out.rcLines = r.CountLines(&out.lines);
    if (out.rcLines && out.lines > 0) {
        out.rcColumns = r.CountColumns(&out.columns);
        // The columns asked run from 0 to one past the last, so requests outside the valid range
        // are compared too. With 10 lines the counts asked are 1, 6 and 13, the last more than the
        // file has lines.
        if (out.rcColumns && out.columns > 0)
            for (int column = 0; column <= out.columns + 1; ++column)
                for (int count : {1, out.lines / 2 + 1, out.lines + 3}) {
                    std::vector<double> x(static_cast<std::size_t>(count), kUnset);
                    const int rc = r.ReadColumn(x.data(), column, count);
                    out.values.push_back(Bits(x));
                    // The return code goes in as one more element after the values, so the
                    // comparison covers it as well.
                    out.values.back().push_back(static_cast<std::uint64_t>(rc));
                }
    }
    r.Close();
    return out;
}

// True when both counts succeed and neither is zero. The -7 of a call not made fails this test
// too.
bool StrictReads(const Read& r) {
    return r.rcLines == 1 && r.lines > 0 && r.rcColumns == 1 && r.columns > 0;
}

class AutoReadTest : public ::testing::Test {
protected:
    // The tests compare whole messages in English, so the language must be set before any text is
    // made.
    void SetUp() override { SetProcessLanguage(Language::English); }
    // Writes the bytes unchanged, line ends included. The stream is a temporary that closes at the
    // end of its statement, so the file is complete when the path is returned. Writing the same
    // name again replaces the file.
    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path p = dir.path() / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    // Both rules against the strict reader on one file: strict alike always, auto alike
    // whenever the strict reader reads the file.
    void ExpectStrictAlike(const std::string& path) {
        SCOPED_TRACE(path);
        CTextReadDblData plain;
        // The strict reader gets no SetInputMode call, so this also checks that strict is the
        // default mode.
        CAutoReadDblData strict, autoRules;
        autoRules.SetInputMode(InputMode::Auto);
        const Read expected = ReadAll(plain, path);
        EXPECT_EQ(ReadAll(strict, path), expected);
        // A file the plain reader refuses may still be read under the auto rules, so nothing is
        // compared there. Where the plain reader succeeds, bAutoRules must stay false: auto mode
        // has then used the strict rules.
        if (StrictReads(expected)) {
            EXPECT_EQ(ReadAll(autoRules, path), expected);
            EXPECT_FALSE(autoRules.Notes().bAutoRules);
        }
    }
    TempDir dir;
};

TEST_F(AutoReadTest, FilesTheStrictReaderReadsGiveTheSameCountsAndValuesUnderBothRules) {
    // The reader tests' random files: numbers, odd items and every kind of white space.
    std::mt19937_64 rng(4242);
    // The order matters: a clean file draws only from the first 16 items and the first 9
    // separators. Those are the number-like items and the white space; the words, the comma and
    // the semicolon come after them.
    const char* items[] = {"1",  "-2.5", "3e2", ".5", "+7",    "0x1p3", "inf",    "-nan",
                           "1e", "1e+",  "12",  "0",  "-0",    "1e400", "4e-330", "nan(1)",
                           "x",  "0x",   "-",   ".",  "1.5.5", "12abc", "#",      "1,5"};
    const char* seps[] = {" ", "\t", "\n", "\r\n", "  ", "\n\n", "\r", "\v", "\f", ",", ";"};
    int strictReads = 0;
    for (int k = 0; k < 400; ++k) {
        // Every seventh file starts with a byte order mark.
        std::string text = k % 7 == 0 ? "\xEF\xBB\xBF" : "";
        const int n = 1 + static_cast<int>(rng() % 60);
        const bool clean = rng() % 2;
        for (int i = 0; i < n; ++i) {
            text += items[rng() % (clean ? 16 : std::size(items))];
            text += seps[rng() % (clean ? 9 : std::size(seps))];
        }
        const std::string path = Write("r" + std::to_string(k), text);
        ExpectStrictAlike(path);
        CTextReadDblData plain;
        strictReads += StrictReads(ReadAll(plain, path));
    }
    // The auto rules are compared only on files the strict reader reads, so with too few of those
    // the loop would pass without testing much.
    EXPECT_GT(strictReads, 30) << "the random files must include many the strict reader reads";
    // The fuzz corpus of the reader, and the sample.
    const fs::path source = QUAVIO_SOURCE_DIR;
    for (const auto& entry : fs::directory_iterator(source / "fuzz/corpus/textread"))
        ExpectStrictAlike(entry.path().string());
    ExpectStrictAlike((source / "data/sample.txt").string());
}

// One fixture file with the counts, the column number and a part of the summary that reading it
// must give.
struct FixtureCase {
    const char* file;
    const char* column; // a name, or "" for column 2
    int lines, columns;
    int column2; // the number the name stands for
    const char* found;
};

TEST_F(AutoReadTest, TheAutoRulesReadTheFilesOfCommonTools) {
    const fs::path folder = fs::path(QUAVIO_SOURCE_DIR) / "tests/data/input";
    // Every fixture holds t = 0, 0.01, ... 0.09 and x = sin(2 pi 5 t) rounded to 6 places.
    const FixtureCase cases[] = {
        {"numpy_comma.csv", "", 10, 2, 2, "separator \",\""},
        {"numpy_header.txt", "value", 10, 2, 2, "comment lines: 1 (the first on line 1)"},
        {"pandas.csv", "value", 10, 3, 3, "header line 1; separator \",\""},
        {"libreoffice.csv", "VALUE", 10, 2, 2, "header line 1; separator \";\"; decimal comma"},
        {"excel_bom.csv", "value", 10, 2, 2, "byte order mark; header line 1; separator \",\""},
        {"logger.txt", "ch1", 10, 2, 2,
         "comment lines: 3 (the first on line 1); separator tab"},
    };
    for (const FixtureCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = (folder / c.file).string();
        CAutoReadDblData strict;
        ASSERT_NE(strict.OpenRead(path.c_str()), nullptr);
        int lines = 0, columns = 0;
        // If the strict reader took one of these files, the auto rules would not come into play
        // and the checks below would test nothing new.
        EXPECT_FALSE(strict.CountLines(&lines) && strict.CountColumns(&columns))
            << "the strict reader refuses it";
        CAutoReadDblData r;
        r.SetInputMode(InputMode::Auto, c.column);
        ASSERT_NE(r.OpenRead(path.c_str()), nullptr);
        ASSERT_EQ(r.CountLines(&lines), 1);
        ASSERT_EQ(r.CountColumns(&columns), 1);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(columns, c.columns);
        // Of the 10 lines, 8 are read, the largest power of two that fits, as the warning checked
        // below says.
        std::vector<double> x(8, kUnset);
        // Column 2 is asked each time, but a name set with SetInputMode wins: in pandas.csv the
        // values come from column 3, and nColumn reports 3.
        ASSERT_EQ(r.ReadColumn(x.data(), 2, 8), 1);
        r.Close();
        for (int i = 0; i < 8; ++i) {
            // Rebuilds the rounded value of the fixture: for i = 5, t is 0.05 and the sine of pi/2
            // gives 1. The small tolerance allows for the last bit of the sine and the division.
            const double expected = std::round(std::sin(2 * M_PI * 5 * (i / 100.0)) * 1e6) / 1e6;
            EXPECT_NEAR(x[static_cast<std::size_t>(i)], expected, 1e-15) << i;
        }
        // The notes are read after Close, so they must outlast the open file.
        const CInputNotes& n = r.Notes();
        EXPECT_TRUE(n.bAutoRules);
        EXPECT_EQ(n.nColumn, c.column2);
        const std::string summary = AutoRulesSummary(n);
        EXPECT_NE(summary.find(c.found), std::string::npos) << summary;
        ASSERT_EQ(InputWarnings(n).size(), 1u);
        EXPECT_EQ(InputWarnings(n)[0].text,
                  "10 lines of data; the transform takes the first 8 (a power of two): 2 left out");
    }
}

struct RefusalCase {
    const char* what;
    std::string text;
    InputMode mode;
    const char* column;
    int line;
    std::string message; // with the batch's hint
};

TEST_F(AutoReadTest, ARefusalNamesItsLineAndTextAndWhatTheAutoRulesWouldRead) {
    // This text ends up in the message only where a strict refusal has a likely cause that the
    // auto rules handle. "12abc" inside a line gets no such hint, nor do the refusals in auto
    // mode.
    const char* readsIt = "--input auto reads it";
    const RefusalCase cases[] = {
        {"header", "time,value\n1,2\n", InputMode::Strict, "", 1,
         "\"time,value\" is not a number (a header line? --input auto reads it)"},
        {"header of words", "time value\n1 2\n", InputMode::Strict, "", 1,
         "\"time\" is not a number (a header line? --input auto reads it)"},
        {"comment", "1 2\n# pause\n3 4\n", InputMode::Strict, "", 2,
         "\"#\" is not a number (a comment line? --input auto reads it)"},
        {"commas", "1,2\n3,4\n", InputMode::Strict, "", 1,
         "\"1,2\" is not a number (values separated by \",\"? --input auto reads it)"},
        {"decimal comma", "1,5;2\n3;4,25\n", InputMode::Strict, "", 1,
         "\"1,5;2\" is not a number (values separated by \";\" with a decimal comma? --input "
         "auto reads it)"},
        {"byte order mark", "\xEF\xBB\xBF" "1 2\n3 4\n", InputMode::Strict, "", 1,
         "\"<BOM>1\" is not a number (a byte order mark? --input auto reads it)"},
        {"text after a number", "1 2\n12abc 3\n", InputMode::Strict, "", 2,
         "\"12abc\" is not a number"},
        {"empty", "", InputMode::Strict, "", 0, "the file is empty"},
        {"no line end", "1 2", InputMode::Strict, "", 0, "no line end in the file"},
        {"blank lines", "\n\n\n", InputMode::Strict, "", 0, "fewer values than lines (3 lines)"},
        {"a line short", "a,b\n1,2\n3\n", InputMode::Auto, "", 3, "1 values, where line 2 holds 2"},
        {"a word among values", "a;b\n1;2\nx;3\n", InputMode::Auto, "", 3,
         "\"x\" is not a number"},
        {"two lines of words", "a\nb\n1\n", InputMode::Auto, "", 2, "\"b\" is not a number"},
        {"comments only", "# only\n\n", InputMode::Auto, "", 0, "no line holds values"},
        {"no such name", "t,x\n1,2\n", InputMode::Auto, "volt", 1,
         "no column named \"volt\"; the columns are t, x"},
        {"a name without names", "1 2\n", InputMode::Auto, "x", 0,
         "no column named \"x\": the file has no line of names"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Write("in.txt", c.text);
        CAutoReadDblData r;
        r.SetInputMode(c.mode, c.column);
        ASSERT_NE(r.OpenRead(path.c_str()), nullptr);
        int lines = 0, columns = 0;
        // A refusal may come from either count, or show as a count of zero, so the test only asks
        // that the whole chain does not succeed.
        EXPECT_FALSE(r.CountLines(&lines) && lines > 0 && r.CountColumns(&columns) && columns > 0);
        r.Close();
        ASSERT_TRUE(r.Notes().bRefused);
        const CInputMessage m = RefusalMessage(r.Notes(), readsIt);
        EXPECT_EQ(m.nLine, c.line);
        EXPECT_EQ(m.text, c.message);
        // With a line number the place reads "data.csv:3: ", without one just "data.csv: ".
        EXPECT_EQ(PlacedText("data.csv", m),
                  c.line ? "data.csv:" + std::to_string(c.line) + ": " + c.message
                         : "data.csv: " + c.message);
    }
}

TEST_F(AutoReadTest, TheNotesTellOfNanInfinityAndALastLineWithoutLineEnd) {
    // The line numbers count from 1 over all lines of the file, headers and comments included. A 0
    // means that no such note is expected.
    struct Case {
        const char* what;
        std::string text;
        InputMode mode;
        int nonFiniteLine;
        bool nan;
        int unendedLine;
    };
    const Case cases[] = {
        {"nan, strict", "1 2\n3 nan\n5 inf\n7 8\n", InputMode::Strict, 2, true, 0},
        {"infinity, strict", "1 2\n3 4\n5 -inf\n7 8\n", InputMode::Strict, 3, false, 0},
        // The flat stream of numbers: after a short line the nan is the second value of
        // column 2, on line 3.
        {"nan of the stream, strict", "1 2\n3\nnan 4 5\n6 7\n", InputMode::Strict, 3, true, 0},
        {"nan, auto", "x,y\n1,2\n3,4\n5,nan\n7,8\n", InputMode::Auto, 4, true, 0},
        {"unended, strict", "1 2\n3 4\n5 6\n7 8\n9 10", InputMode::Strict, 0, false, 5},
        {"unended, auto", "# c\n1 2\n3 4\n5 6\n7 8\n9 10", InputMode::Auto, 0, false, 6},
        {"blank rest", "1 2\n3 4\n5 6\n7 8\n  \t", InputMode::Strict, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Write("in.txt", c.text);
        CAutoReadDblData r;
        r.SetInputMode(c.mode);
        ASSERT_NE(r.OpenRead(path.c_str()), nullptr);
        int lines = 0, columns = 0;
        ASSERT_EQ(r.CountLines(&lines), 1);
        ASSERT_EQ(r.CountColumns(&columns), 1);
        // Each text has four complete lines of data; a fifth without a line end is not counted.
        // Four is a power of two, so no warning about left-out lines joins the expected ones.
        EXPECT_EQ(lines, 4);
        std::vector<double> x(4, 0.0);
        ASSERT_EQ(r.ReadColumn(x.data(), 2, 4), 1);
        r.Close();
        const CInputNotes& n = r.Notes();
        EXPECT_EQ(n.nNonFiniteLine, c.nonFiniteLine);
        // The flag tells NaN from infinity and is compared only when a line was noted.
        if (c.nonFiniteLine) {
            EXPECT_EQ(n.bNonFiniteNaN, c.nan);
        }
        EXPECT_EQ(n.nUnendedLine, c.unendedLine);
        std::vector<std::string> texts;
        for (const CInputMessage& m : InputWarnings(n))
            texts.push_back(PlacedText("f", m));
        std::vector<std::string> expected;
        if (c.nonFiniteLine)
            expected.push_back("f:" + std::to_string(c.nonFiniteLine) + ": " +
                               (c.nan ? "NaN" : "infinity") +
                               " in column 2: the mean and every cell of the tables are NaN");
        if (c.unendedLine)
            expected.push_back("f:" + std::to_string(c.unendedLine) +
                               ": the last line has no line end; it is not counted as a line");
        EXPECT_EQ(texts, expected);
    }
}

// A pipe gives its bytes only once, while counting lines, counting columns and reading values go
// over the data again and again. The later calls can work only on data that was kept.
TEST_F(AutoReadTest, AStreamIsReadByTheAutoRulesFromACopy) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string text = "time;value\n0;1,5\n1;2,5\n";
    // The text is far smaller than a pipe's buffer, so this write does not block although nobody
    // reads yet.
    ASSERT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    // Without closing the write end, the reader would wait for more bytes and never see the end of
    // the data.
    close(fds[1]);
    CAutoReadDblData r;
    r.SetInputMode(InputMode::Auto, "value");
    const std::string path = "/proc/self/fd/" + std::to_string(fds[0]);
    ASSERT_NE(r.OpenRead(path.c_str()), nullptr);
    // Opening the /proc path gave the reader its own handle, so this one can go.
    close(fds[0]);
    int lines = 0, columns = 0;
    ASSERT_EQ(r.CountLines(&lines), 1);
    ASSERT_EQ(r.CountColumns(&columns), 1);
    std::vector<double> x(2, 0.0);
    // Column 1 is asked, but the name "value" selects the second column. Its "1,5" is read as 1.5,
    // since the semicolon separates the values and the comma is the decimal sign.
    ASSERT_EQ(r.ReadColumn(x.data(), 1, 2), 1);
    EXPECT_EQ(x, (std::vector<double>{1.5, 2.5}));
}

TEST_F(AutoReadTest, AStopEndsThePassesOfTheAutoRules) {
    std::string text = "a,b\n";
    for (int i = 0; i < 200000; ++i)
        text += std::to_string(i) + "," + std::to_string(i * 2) + "\n";
    const std::string path = Write("big.csv", text);
    // Declared before the reader, so it outlives the reader that keeps its address. It is set
    // before the count begins, which makes the stop independent of timing.
    std::atomic<int> stop{1};
    CAutoReadDblData r;
    r.SetInputMode(InputMode::Auto);
    r.SetStopFlag(&stop);
    ASSERT_NE(r.OpenRead(path.c_str()), nullptr);
    int lines = 0;
    EXPECT_EQ(r.CountLines(&lines), 0);
    EXPECT_TRUE(r.WasStopped());
    // Clearing the flag is enough to use the reader again: the same open file is counted from its
    // start, and the header line is not part of the 200000.
    stop = 0;
    ASSERT_EQ(r.CountLines(&lines), 1);
    EXPECT_EQ(lines, 200000);
}

TEST_F(AutoReadTest, ALineLongerThanAnyLineOfValuesIsRefusedWithoutBeingKept) {
    // The second line is 17 MiB long, just over the 16 MiB named in the refusal.
    const std::string path = Write("long.bin", "1 2\n" + std::string((17u << 20), 'x') + "\n");
    CAutoReadDblData r;
    r.SetInputMode(InputMode::Auto);
    ASSERT_NE(r.OpenRead(path.c_str()), nullptr);
    int lines = 0;
    EXPECT_EQ(r.CountLines(&lines), 0);
    r.Close();
    EXPECT_EQ(RefusalMessage(r.Notes()).nLine, 2);
    EXPECT_EQ(RefusalMessage(r.Notes()).text, "a line of more than 16 MiB");
}

} // namespace
