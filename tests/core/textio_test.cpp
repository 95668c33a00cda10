// Text data files: the three reading calls against a literal fgetc/fscanf reading of the same
// files, plus opening, writing and bad input.
#include "NumScan.h"
#include "TextReadDblData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Gives each test a fresh folder, removed with its contents afterwards, so tests can use the same
// file names without meeting each other's files.
class TextIoTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "quavio-textio-XXXXXX").string();
        // mkdtemp overwrites the six X in place, which is why it gets the string's own buffer and
        // why m_dir is set from tmpl after the call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Writes the bytes unchanged, replacing a file of that name, and returns its full path for the
    // reader to open.
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = (m_dir / name).string();
        // The stream is a temporary, destroyed at the end of this statement. The file is therefore
        // flushed and closed before a test opens it.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string ReadBack(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path m_dir;
};

// Exposes the counts the reader stores.
class CReader : public CTextReadDblData {
public:
    int Lines() const { return m_nLines; }
    int Columns() const { return m_nColumns; }
    const std::string& Path() const { return m_strPath; }
};

// Fills output arrays before a read, so that an element the call did not store can be recognised.
// The value is exact in binary and compares equal when untouched.
constexpr double kUnset = -12345.5;

// The three calls written out literally with the C library's character and number readers.
struct CReference {
    FILE* fp = nullptr;
    // Carried from call to call: CountLines sets nLines, CountColumns divides by it and sets
    // nColumns, and ReadColumn divides by that. The calls must come in this order, and ReadColumn
    // needs nColumns above 0.
    int nLines = 0, nColumns = 0;

    // Counts line ends, not lines of text, so "1\n2" has one line. The result is 1 when at least
    // one was found. Without a file the count is 0.
    int CountLines(int* lines) {
        int n = 0;
        if (fp) {
            std::fseek(fp, 0, SEEK_SET);
            int c;
            while ((c = std::fgetc(fp)) != EOF)
                n += c == '\n';
        }
        nLines = *lines = n;
        return n > 0;
    }
    // Reads numbers until one fails or the file ends, without regard to line ends. The return
    // value is 1 only if the end was reached: fscanf gives EOF there, but 0 at text that is no
    // number.
    int CountColumns(int* columns) {
        int total = 0, ok = 0;
        if (fp) {
            std::fseek(fp, 0, SEEK_SET);
            double d;
            int r;
            while ((r = std::fscanf(fp, "%lf", &d)) == 1)
                ++total;
            ok = r == EOF;
        }
        // Without lines there is nothing to divide by, and *columns keeps the caller's value. The
        // tests use this to see that no count was stored.
        if (nLines < 1)
            return 0;
        // The division drops the remainder: 24 values over 9 lines give 2 columns. The count is
        // stored even when the reading failed, so "12abc\n" gives 1 column with a return value of
        // 0.
        nColumns = *columns = total / nLines;
        return ok;
    }
    // Stores up to count values of a column numbered from 1 and returns 1 whatever was found.
    // Elements beyond the last value found are left as they were.
    int ReadColumn(double* out, int column, int count) {
        if (!fp)
            return 1;
        std::fseek(fp, 0, SEEK_SET);
        double d;
        int n = 0, stored = 0;
        while (stored < count && std::fscanf(fp, "%lf", &d) == 1) {
            // n numbers the values of the whole file from 0, and its place in a row comes from the
            // remainder. With 3 columns, column 2 takes n = 1, 4, 7. Column 0 or one above
            // nColumns matches no value, so the file is read to its end and nothing is stored.
            if (n % nColumns + 1 == column)
                out[stored++] = d;
            ++n;
        }
        return 1;
    }
};

// The two return values and two counts of one reading. The starting -7 stays where a call stores
// no count, so the comparison also shows whether both readers left it alone.
struct Result {
    int rcLines = -7, lines = -7, rcColumns = -7, columns = -7;
    bool operator==(const Result&) const = default;
};

// GoogleTest finds this function by its argument type and uses it to print a Result in a failure
// message, in place of raw bytes.
void PrintTo(const Result& r, std::ostream* os) {
    *os << "{lines rc " << r.rcLines << " n " << r.lines << ", columns rc " << r.rcColumns << " n "
        << r.columns << "}";
}

// Works on both CReader and CReference, which have calls of the same names. Lines are counted
// first because the column count is divided by them.
template <class R> Result Counts(R& r) {
    Result out;
    out.rcLines = r.CountLines(&out.lines);
    out.rcColumns = r.CountColumns(&out.columns);
    return out;
}

// Comparing bits instead of doubles lets a NaN equal the same NaN and tells -0 from 0. A plain
// comparison of the vectors would get both wrong.
std::vector<std::uint64_t> AsBits(const std::vector<double>& v) {
    std::vector<std::uint64_t> b(v.size());
    std::memcpy(b.data(), v.data(), v.size() * sizeof(double));
    return b;
}

} // namespace

// Compares every call on one file with the literal reading, for every column and a few counts.
static void ExpectSameAsReference(const std::string& path) {
    SCOPED_TRACE(path);
    CReader ours;
    FILE* fp = ours.OpenRead(path.c_str());
    ASSERT_NE(fp, nullptr);
    CReference ref;
    // A stream of its own, so the reference's seeking and reading do not move the position of the
    // stream under test.
    ref.fp = std::fopen(path.c_str(), "r");
    ASSERT_NE(ref.fp, nullptr);
    Result a = Counts(ours), b = Counts(ref);
    ASSERT_EQ(a, b);
    // With no lines or no columns the comparison ends at the counts, because the reference would
    // take a remainder by zero in ReadColumn.
    if (b.rcLines == 0 || b.columns < 1) {
        std::fclose(ref.fp);
        return;
    }
    const int lines = b.lines;
    std::vector<int> columnsToRead;
    // Picks the edges and the middle, not the whole range, to keep wide files quick. For 200
    // columns these are 0, 1, 2, 3, 100, 200 and 201, where 0 and 201 lie outside the table and
    // must store nothing.
    for (int column = 0; column <= b.columns + 1; ++column)
        if (column <= 3 || column == b.columns / 2 || column >= b.columns)
            columnsToRead.push_back(column);
    for (int column : columnsToRead) {
        for (int count : {1, lines / 2 + 1, lines + 3}) {
            std::vector<double> x(count, kUnset), y(count, kUnset);
            ASSERT_EQ(ours.ReadColumn(x.data(), column, count), 1);
            ref.ReadColumn(y.data(), column, count);
            ASSERT_EQ(AsBits(x), AsBits(y)) << "column " << column << " count " << count;
        }
    }
    std::fclose(ref.fp);
}

TEST_F(TextIoTest, EightLinesOfThreeValues) {
    std::string text;
    for (int i = 0; i < 8; ++i)
        text += "1 2 3\n";
    std::string path = Write("a.txt", text);
    CReader r;
    ASSERT_NE(r.OpenRead(path.c_str()), nullptr);
    int lines = 0, columns = 0;
    EXPECT_EQ(r.CountLines(&lines), 1);
    EXPECT_EQ(lines, 8);
    EXPECT_EQ(r.CountColumns(&columns), 1);
    EXPECT_EQ(columns, 3);
    std::vector<double> col2(8, kUnset);
    EXPECT_EQ(r.ReadColumn(col2.data(), 2, 8), 1);
    EXPECT_EQ(col2, std::vector<double>(8, 2.0));
    // One element longer than the count asked for, so a value stored past the count would show in
    // the fifth.
    std::vector<double> col3(5, kUnset);
    EXPECT_EQ(r.ReadColumn(col3.data(), 3, 4), 1);
    EXPECT_EQ(col3, (std::vector<double>{3, 3, 3, 3, kUnset}));
    // Column 4 of a table of 3 is not an error: the call returns 1 and leaves the array untouched.
    std::vector<double> col4(4, kUnset);
    EXPECT_EQ(r.ReadColumn(col4.data(), 4, 4), 1);
    EXPECT_EQ(col4, std::vector<double>(4, kUnset));
    r.Close();
    EXPECT_EQ(r.GetFile(), nullptr);
}

TEST_F(TextIoTest, InferenceRuleCases) {
    auto repeat = [](const std::string& s, int n) {
        std::string t;
        for (int i = 0; i < n; ++i)
            t += s;
        return t;
    };
    // The expected results of one text. A columns value of -1 means that CountColumns stored
    // nothing, because the test starts its variable at -1. The first row has 30 values over 9 line
    // ends, giving 3 columns. The last text is built with its length, 10, because a plain literal
    // would end at the NUL byte.
    struct Case {
        std::string text;
        int rcLines, lines, rcColumns, columns;
    } cases[] = {
        {repeat("1 2 3\n", 9) + "1 2 3", 1, 9, 1, 3},    // no final line end
        {"1\n2", 1, 1, 1, 2},                            // 2 values over 1 line
        {repeat("1 2 3\n", 8) + "\n", 1, 9, 1, 2},       // one blank line at the end
        {repeat("1 2 3\r\n", 8), 1, 8, 1, 3},            // CR LF
        {repeat("1 2 3\r", 8), 0, 0, 0, -1},             // CR only: no lines
        {"time value\n1 2\n", 1, 2, 0, 0},               // header of words
        {"1,2,3\n4,5,6\n", 1, 2, 0, 0},                  // commas
        {"", 0, 0, 0, -1},                               // empty
        {"\n\n\n", 1, 3, 1, 0},                          // only empty lines
        {"12abc\n", 1, 1, 0, 1},                         // 12, then the text fails
        {std::string("1 2\n\0\n3 4\n", 10), 1, 3, 0, 0}, // a NUL byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string path = Write("f.txt", c.text);
        CReader r;
        ASSERT_NE(r.OpenRead(path.c_str()), nullptr);
        int lines = -1, columns = -1;
        EXPECT_EQ(r.CountLines(&lines), c.rcLines);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(r.CountColumns(&columns), c.rcColumns);
        EXPECT_EQ(columns, c.columns);
        // Runs the same file against the C library's reading, so the numbers written in the table
        // are checked from both sides.
        ExpectSameAsReference(path);
    }
}

TEST_F(TextIoTest, BlankLastLineTakesColumnsAlternately) {
    std::string text;
    for (int i = 0; i < 8; ++i)
        text += "1 2 3\n";
    std::string path = Write("b.txt", text + "\n");
    CReader r;
    ASSERT_NE(r.OpenRead(path.c_str()), nullptr);
    int lines = 0, columns = 0;
    r.CountLines(&lines);
    r.CountColumns(&columns);
    std::vector<double> out(12, kUnset);
    // 24 values over 9 line ends make 2 columns, so column 1 takes values 0, 2, 4 and so on: 1, 3,
    // 2, then the same again. That gives 24 / 2 = 12 values.
    r.ReadColumn(out.data(), 1, 12);
    EXPECT_EQ(out, (std::vector<double>{1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2}));
}

TEST_F(TextIoTest, RandomFilesMatchLiteralReading) {
    // A fixed seed, so a failing file comes out the same in the next run.
    std::mt19937_64 rng(4242);
    // Besides plain numbers there are cut exponents, hexadecimal, infinities, NaNs, a number too
    // large for a double (1e400) and one too small (4e-330). The last six include items such as
    // "x" and "-" at which a reading of numbers stops.
    const char* items[] = {"1",  "-2.5", "3e2", ".5", "+7",    "0x1p3", "inf",    "-nan",
                           "1e", "1e+",  "12",  "0",  "-0",    "1e400", "4e-330", "nan(1)",
                           "x",  "0x",   "-",   ".",  "1.5.5", "12abc"};
    // All are white space to fscanf, but just those with \n end a line. The others separate values
    // without adding to the line count.
    const char* seps[] = {" ", "\t", "\n", "\r\n", "  ", "\n\n", "\r", "\v", "\f"};
    for (int k = 0; k < 300; ++k) {
        std::string text;
        int n = 1 + static_cast<int>(rng() % 60);
        bool clean = rng() % 2;
        for (int i = 0; i < n; ++i) {
            // About half of the texts draw from the first 16 items alone, so that many readings
            // get past the first few values. The rest draw from all 22.
            text += items[rng() % (clean ? 16 : 22)];
            text += seps[rng() % 9];
        }
        ExpectSameAsReference(Write(std::string("r").append(std::to_string(k)), text));
    }
}

TEST_F(TextIoTest, LargeFilesMatchLiteralReading) {
    std::mt19937_64 rng(1);
    std::uniform_real_distribution<double> u(-1000, 1000);
    // Builds a table of random values in the given format, with tabs between the cells and a line
    // end after the last cell of each row.
    auto table = [&](int lines, int columns, const char* fmt) {
        std::string text;
        char cell[64];
        for (int i = 0; i < lines; ++i) {
            for (int j = 0; j < columns; ++j) {
                std::snprintf(cell, sizeof cell, fmt, u(rng));
                text += cell;
                text += j + 1 < columns ? '\t' : '\n';
            }
        }
        return text;
    };
    // Items straddle the read buffer; the value cache stops (many columns, one long line).
    ExpectSameAsReference(Write("big3.txt", table(120000, 3, "%.17g")));
    // 600000 values over 3000 lines, far more per line than the cache holds, so later columns
    // cannot all come from memory.
    ExpectSameAsReference(Write("wide.txt", table(3000, 200, "%.6e")));
    ExpectSameAsReference(Write("oneline.txt", table(1, 400000, "%.9g")));
    std::string longLine = table(1, 300000, "%.9g");
    // The final line end becomes a blank, so the long line runs on into the "x" that stops the
    // reading. That leaves 450000 values over 50002 line ends: 8 columns with a failed return
    // value, and the columns are still compared.
    longLine.back() = ' ';
    ExpectSameAsReference(Write("failing.txt", table(50000, 3, "%g") + longLine + "x\n1 2 3\n"));
    // A 3 MB number and a 3 MB run of blanks.
    ExpectSameAsReference(Write("longnum.txt", "1 2\n" + std::string(3 << 20, '9') + " 4\n"));
    ExpectSameAsReference(Write("blanks.txt", "1 2\n" + std::string(3 << 20, ' ') + "3 4\n"));
}

TEST_F(TextIoTest, ItemsAtEveryPlaceAroundAReadEndMatchLiteralReading) {
    // Reads come in pieces of a power of two bytes; an item, or the end of a file without a
    // final newline, at each place around such a boundary and the last bytes before it.
    for (std::size_t boundary : {std::size_t(1) << 16, std::size_t(1) << 18}) {
        // Steps of 3 from 40 bytes before the boundary to 8 after it give 17 places. At boundary -
        // 7, for instance, the first item is split after "98.7654".
        for (std::size_t at = boundary - 40; at <= boundary + 8; at += 3) {
            std::string text;
            while (text.size() + 24 < at)
                text += "-0.123456789\t1.5e-3\n";
            // The loop adds 20 bytes at a time while more than 24 are missing, so 5 to 24 remain
            // here. The subtraction cannot go below zero, and the item starts exactly at the
            // chosen offset.
            text += std::string(at - text.size(), ' ');
            const std::string name = std::to_string(boundary) + "_" + std::to_string(at);
            // The three endings differ in what follows the boundary: complete lines, a last number
            // that the end of the file closes, and an exponent cut off by it.
            ExpectSameAsReference(Write("a" + name, text + "98.7654321\t-4\n12\t3\n"));
            ExpectSameAsReference(Write("b" + name, text + "98.7654321\t-4\n12\t3"));
            ExpectSameAsReference(Write("c" + name, text + "1.25e"));
        }
    }
}

TEST_F(TextIoTest, BinaryContentGivesTheDocumentedResults) {
    std::mt19937_64 rng(3);
    for (int k = 0; k < 20; ++k) {
        // Between 1000 and 100999 bytes, so some files are longer than one 64 KiB piece and others
        // are not.
        std::string bytes(1000 + rng() % 100000, '\0');
        for (char& c : bytes)
            c = static_cast<char>(rng());
        ExpectSameAsReference(Write(std::string("bin").append(std::to_string(k)), bytes));
    }
    // One line end and no number at all: both readers must count a line, report a failed column
    // count and give 0 columns.
    ExpectSameAsReference(Write("zeros", std::string(100000, '\0') + "\n"));
}

TEST_F(TextIoTest, AnotherFileWithoutCountingLinesUsesTheStoredLineCount) {
    std::string a = Write("a.txt", "1 2\n3 4\n5 6\n7 8\n");
    std::string b = Write("b.txt", "1 2 3 4 5 6 7 8 9 10 11 12\n");
    CReader r;
    int lines = 0, columns = 0;
    ASSERT_NE(r.OpenRead(a.c_str()), nullptr);
    r.CountLines(&lines);
    // Closing the file keeps the stored line count, and so does opening the next one. A caller
    // that skips CountLines gets the old file's count as the divisor.
    r.Close();
    ASSERT_NE(r.OpenRead(b.c_str()), nullptr);
    EXPECT_EQ(r.CountColumns(&columns), 1);
    EXPECT_EQ(columns, 3); // 12 values over the 4 lines counted in a.txt
    // With 3 columns, column 2 takes values 1, 4, 7 and 10 of the single line.
    std::vector<double> out(4, kUnset);
    r.ReadColumn(out.data(), 2, 4);
    EXPECT_EQ(out, (std::vector<double>{2, 5, 8, 11}));
}

TEST_F(TextIoTest, CountColumnsBeforeAnyLineCountChangesNothing) {
    std::string a = Write("a.txt", "1 2\n3 4\n");
    CReader r;
    ASSERT_NE(r.OpenRead(a.c_str()), nullptr);
    // A value that no count could give, so it shows that the call left the variable alone.
    int columns = -3;
    EXPECT_EQ(r.CountColumns(&columns), 0);
    EXPECT_EQ(columns, -3);
    EXPECT_EQ(r.Columns(), 0);
}

TEST_F(TextIoTest, MissingFileAndDirectoryCannotBeOpened) {
    // With the reason of each, which the run reports (a folder's used to be "Success").
    for (const auto& [path, reason] :
         {std::pair{(m_dir / "missing.txt").string(), ENOENT}, std::pair{m_dir.string(), EISDIR}}) {
        SCOPED_TRACE(path);
        CReader r;
        // Cleared so that the reason must come from this open. On Linux a plain fopen of a folder
        // for reading succeeds and just the later read fails, so OpenRead has to find the folder
        // out itself.
        errno = 0;
        EXPECT_EQ(r.OpenRead(path.c_str()), nullptr);
        EXPECT_EQ(errno, reason);
        EXPECT_EQ(r.GetFile(), nullptr);
        int lines = -1, columns = -1;
        // After a failed open the calls can still be made and behave as CReference does without a
        // file: lines are stored as 0, columns are left alone, and ReadColumn returns 1 but stores
        // nothing.
        EXPECT_EQ(r.CountLines(&lines), 0);
        EXPECT_EQ(lines, 0);
        EXPECT_EQ(r.CountColumns(&columns), 0);
        EXPECT_EQ(columns, -1);
        double x = kUnset;
        EXPECT_EQ(r.ReadColumn(&x, 1, 1), 1);
        EXPECT_EQ(x, kUnset);
        EXPECT_EQ(r.GetChar(), EOF);
        EXPECT_EQ(r.Rewind(), -1);
    }
    CTextRW w;
    EXPECT_EQ(w.OpenWrite(m_dir.string().c_str()), nullptr);
    // Missing parent folders are not created by the open.
    EXPECT_EQ(w.OpenWrite((m_dir / "no" / "such" / "folder.txt").string().c_str()), nullptr);
}

TEST_F(TextIoTest, UnreadableFileCannotBeOpened) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    std::string path = Write("secret.txt", "1 2\n");
    // Taking the file's permissions away does not hinder TearDown, since removing a file needs
    // rights on its folder, not on the file.
    fs::permissions(path, fs::perms::none);
    CReader r;
    EXPECT_EQ(r.OpenRead(path.c_str()), nullptr);
    int lines = -1;
    EXPECT_EQ(r.CountLines(&lines), 0);
    EXPECT_EQ(lines, 0);
}

TEST_F(TextIoTest, UnusualPathsWriteAndRead) {
    // Quotes, blanks, wildcards and shell characters must reach the file system as they stand.
    // Reading the file back under the same path shows that writer and reader treat the name alike.
    const char* names[] = {
        "with space.txt",      "quote'\"s.txt",     "shell $(echo x) `y` ;&|<>*?.txt",
        "データ ファイル.txt", "-leading-dash.txt", "tab\tname.txt"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::string path = (m_dir / name).string();
        CTextRW w;
        ASSERT_NE(w.OpenWrite(path.c_str()), nullptr);
        w.WriteString("1\t2\n");
        w.WriteString("3\t4\n");
        w.Close();
        EXPECT_EQ(ReadBack(path), "1\t2\n3\t4\n");
        CReader r;
        ASSERT_NE(r.OpenRead(path.c_str()), nullptr);
        int lines = 0, columns = 0;
        EXPECT_EQ(r.CountLines(&lines), 1);
        EXPECT_EQ(r.CountColumns(&columns), 1);
        EXPECT_EQ(lines, 2);
        EXPECT_EQ(columns, 2);
    }
}

TEST_F(TextIoTest, WritingAndReadingCharacters) {
    std::string path = (m_dir / "w.txt").string();
    // The old text is longer than the new one, so bytes left over from it would show in ReadBack
    // if the open did not empty the file.
    Write("w.txt", "old contents that must go");
    CTextRW w;
    FILE* fp = w.OpenWrite(path.c_str());
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(w.GetFile(), fp);
    w.WriteString("a\tb\n");
    w.WriteString("");
    // The byte 0xff is -1 as a signed char, the same as EOF. GetChar has to return it as 255, or
    // the loop below would end early and miss it.
    w.WriteString("\xff\n");
    w.Close();
    w.WriteString("after close"); // nothing open: nothing happens
    w.Close();
    EXPECT_EQ(w.GetFile(), nullptr);
    EXPECT_EQ(ReadBack(path), "a\tb\n\xff\n");
    // The object that wrote the file now reads it: a closed CTextRW can be opened again in the
    // other direction.
    ASSERT_NE(w.OpenRead(path.c_str()), nullptr);
    std::string seen;
    int c;
    while ((c = w.GetChar()) != EOF) {
        ASSERT_GE(c, 0);
        ASSERT_LE(c, 255);
        seen += static_cast<char>(c);
    }
    EXPECT_EQ(seen, "a\tb\n\xff\n");
}

TEST_F(TextIoTest, FailedOpenKeepsThePathAndClosesThePreviousFile) {
    std::string a = Write("a.txt", "1\n");
    std::string missing = (m_dir / "missing").string();
    CReader r;
    ASSERT_NE(r.OpenRead(a.c_str()), nullptr);
    EXPECT_EQ(r.Path(), a);
    // The failed open has already let go of a.txt, and the stored path is that of the file that
    // could not be opened. Close then clears it.
    EXPECT_EQ(r.OpenRead(missing.c_str()), nullptr);
    EXPECT_EQ(r.GetFile(), nullptr);
    EXPECT_EQ(r.Path(), missing);
    r.Close();
    EXPECT_EQ(r.Path(), "");
    EXPECT_EQ(r.OpenRead(nullptr), nullptr);
}

TEST_F(TextIoTest, ZeroColumnsReadsNothing) {
    std::string path = Write("empty-lines.txt", "\n\n\n");
    CReader r;
    ASSERT_NE(r.OpenRead(path.c_str()), nullptr);
    int lines = 0, columns = -1;
    EXPECT_EQ(r.CountLines(&lines), 1);
    EXPECT_EQ(r.CountColumns(&columns), 1);
    EXPECT_EQ(columns, 0);
    double x[2] = {kUnset, kUnset};
    // With 0 columns, finding a value's place would mean a remainder by zero, so the reader must
    // return before that. ExpectSameAsReference stops ahead of this call, which is why it is
    // tested here.
    EXPECT_EQ(r.ReadColumn(x, 1, 2), 1);
    EXPECT_EQ(x[0], kUnset);
    EXPECT_EQ(x[1], kUnset);
}

TEST_F(TextIoTest, LineLimitStopsThePassAndReportsTooManyLines) {
    std::string path = Write("lines.txt", "1\n2\n3\n4\n5\n6\n");
    FILE* fp = std::fopen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    // The limit is inclusive: 6 line ends fit a limit of 6 and exceed one of 5. Both scans use one
    // descriptor with no rewind between them, so ScanTextData has to start at the beginning of the
    // file by itself.
    auto within = ScanTextData(fileno(fp), 6);
    EXPECT_FALSE(within->bTooManyLines);
    EXPECT_EQ(within->nNewlines, 6);
    EXPECT_EQ(within->nValues, 6);
    auto over = ScanTextData(fileno(fp), 5);
    EXPECT_TRUE(over->bTooManyLines);
    std::fclose(fp);
    // The same after a failed item, where the rest is only counted.
    // Long enough for the bulk reading of common items.
    std::string many;
    for (int i = 0; i < 1000; ++i)
        many += "1.5\n";
    path = Write("many.txt", many);
    fp = std::fopen(path.c_str(), "r");
    EXPECT_TRUE(ScanTextData(fileno(fp), 999)->bTooManyLines);
    auto all = ScanTextData(fileno(fp), 1000);
    EXPECT_FALSE(all->bTooManyLines);
    EXPECT_EQ(all->nNewlines, 1000);
    EXPECT_EQ(all->nValues, 1000);
    EXPECT_TRUE(all->bScanOk);
    std::fclose(fp);
    // The first item fails at once, yet the 7 line ends after it still count against the limit:
    // too many for 6, just enough for 7.
    path = Write("lines2.txt", "x\n\n\n\n\n\n\n");
    fp = std::fopen(path.c_str(), "r");
    EXPECT_TRUE(ScanTextData(fileno(fp), 6)->bTooManyLines);
    EXPECT_FALSE(ScanTextData(fileno(fp), 7)->bTooManyLines);
    std::fclose(fp);
}

TEST_F(TextIoTest, ValueCacheStaysWithinThreeValuesPerLine) {
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "1 2 3 4 5 6 7 8 9 10\n";
    std::string path = Write("ten.txt", text);
    FILE* fp = std::fopen(path.c_str(), "r");
    // INT_MAX leaves the line count without a practical limit.
    auto s = ScanTextData(fileno(fp), INT_MAX);
    std::fclose(fp);
    EXPECT_EQ(s->nValues, 200000);
    // Three values a line would be 60000 of the 200000, and the cache may overshoot by up to two
    // blocks. The next check makes sure that part of the values was really left out.
    EXPECT_LE(s->nCached, 3 * 20000 + 2 * static_cast<std::int64_t>(TextScanSummary::kBlock));
    EXPECT_LT(s->nCached, s->nValues);
    // The columns must still be right when values missing from the cache have to be read from the
    // file again.
    ExpectSameAsReference(path);
}

namespace {

// The three calls on path for column, with what each gave: the counts and the values.
std::vector<double> ReadEverything(const std::string& path, int threads, int column) {
    CWorkerPool pool(threads);
    CTextReadDblData r;
    r.SetPool(pool);
    std::atomic<int> stop{0};
    r.SetStopFlag(&stop); // a stream is then waited for in slices
    if (!r.OpenRead(path.c_str()))
        return {-1};
    int lines = 0, columns = 0;
    // Everything goes into one flat list, so a single comparison covers it: the two return values,
    // lines, columns, the result of ReadColumn, the values and finally WasChanged. A failed open
    // gives the list {-1} instead.
    std::vector<double> got{static_cast<double>(r.CountLines(&lines))};
    got.push_back(r.CountColumns(&columns));
    got.insert(got.end(), {static_cast<double>(lines), static_cast<double>(columns)});
    // At least one element, so the array has a valid address even when no lines were counted.
    std::vector<double> x(static_cast<std::size_t>(std::max(lines, 1)), kUnset);
    got.push_back(r.ReadColumn(x.data(), column, lines));
    got.insert(got.end(), x.begin(), x.end());
    got.push_back(r.WasChanged());
    return got;
}

// Writes text to fd from another thread, in a few writes (a pipe holds far less: the reader
// meets it empty and waits).
std::thread WriterOf(int fd, std::string text) {
    // The text is moved into the thread's own copy, because this function returns while the thread
    // is still writing.
    return std::thread([fd, text = std::move(text)] {
        // Adding 1 keeps the step above zero and the number of pieces at three or fewer: 10 bytes
        // go out as 4, 4 and 2.
        const std::size_t part = text.size() / 3 + 1;
        for (std::size_t at = 0; at < text.size(); at += part) {
            const std::string_view piece = std::string_view(text).substr(at, part);
            // A write may take fewer bytes than it was given, so the rest of the piece is offered
            // again.
            for (std::size_t done = 0; done < piece.size();) {
                const ssize_t n = write(fd, piece.data() + done, piece.size() - done);
                if (n <= 0)
                    break;
                done += static_cast<std::size_t>(n);
            }
        }
        // The thread owns fd. Closing it is what gives the reader its end of file; without it the
        // reader would wait for more.
        close(fd);
    });
}

} // namespace

// A FIFO and /dev/stdin on a pipe are read once, with every value kept: the same counts and
// values as the regular file, also beyond what a file keeps (ten values a line). They used to be
// found empty (the bad file ending).
TEST_F(TextIoTest, StreamsGiveTheValuesOfTheSameFile) {
    std::string text;
    for (int i = 0; i < 30000; ++i)
        for (int j = 0; j < 10; ++j)
            text += std::to_string(i * 0.5 - j) + (j < 9 ? " " : "\n");
    const std::string file = Write("wide.txt", text);
    const std::string fifo = (m_dir / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (int threads : {1, 4})
        for (int column : {2, 10}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, column " + std::to_string(column));
            const std::vector<double> expected = ReadEverything(file, threads, column);
            // Makes sure the file itself was read, so that two failed readings cannot pass as
            // equal.
            ASSERT_EQ(expected[0], 1);
            // Opening a FIFO for writing waits until a reader opens it. Done on the test's own
            // thread, that would block before ReadEverything could start.
            std::thread writer([&] {
                const int fd = open(fifo.c_str(), O_WRONLY);
                if (fd >= 0)
                    WriterOf(fd, text).join();
            });
            EXPECT_EQ(ReadEverything(fifo, threads, column), expected) << "FIFO";
            writer.join();

            int fds[2];
            ASSERT_EQ(pipe(fds), 0);
            const int savedStdin = dup(STDIN_FILENO);
            ASSERT_EQ(dup2(fds[0], STDIN_FILENO), STDIN_FILENO);
            // Descriptor 0 now holds the read end, so this copy is not needed.
            close(fds[0]);
            // Must start before the reading, because the text does not fit into the pipe and
            // neither side could finish alone.
            std::thread pipeWriter = WriterOf(fds[1], text);
            const std::vector<double> got = ReadEverything("/dev/stdin", threads, column);
            pipeWriter.join();
            // Standard input is restored before the comparison, so later rounds and tests find the
            // original descriptor.
            dup2(savedStdin, STDIN_FILENO);
            close(savedStdin);
            EXPECT_EQ(got, expected) << "/dev/stdin";
        }
}
