// The run's data reader: the strict reader first, the auto rules for what it refuses, and the
// notes both leave for the warnings and for the place and text of a refusal.
#include "AutoReadDblData.h"

#include "Language.h"
#include "NumScan.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads one column of numbers from a text file or stream. CountLines tries the strict base reader
// and, in Auto mode, falls back on CShapeScan, which finds the separator, header, comments and
// names line by line. Its choice is kept in m_notes.bAutoRules, which CountColumns and ReadColumn
// follow, so the calls must come in the order OpenRead, CountLines, CountColumns, ReadColumn. The
// notes gathered on the way are turned into messages by the free functions in the middle.
constexpr std::size_t kBlockBytes = std::size_t(1) << 20;
constexpr std::size_t kShownText = 60; // bytes of a line or item quoted in a message
// Bounds the memory for a file with no line ends, whose text would otherwise pile up as one line.
constexpr std::size_t kMaxLineBytes = std::size_t(16) << 20;
constexpr char kBom[] = "\xEF\xBB\xBF";

// vsnprintf runs twice, first to measure and then to write. The first run uses up its argument
// list, so the second needs the copy. A format error gives an empty text.
std::string Format(const char* format, ...) {
    va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

// A text quoted in a message: at most kShownText bytes (cut before a UTF-8 continuation byte),
// control characters as '?', the byte order mark spelled out.
std::string Shown(std::string_view text) {
    std::string out;
    if (text.substr(0, 3) == kBom) {
        out = "<BOM>";
        text.remove_prefix(3);
    }
    std::size_t n = std::min(text.size(), kShownText);
    // If a two-byte character sits at bytes 59 and 60, text[60] is a continuation byte, so n drops
    // to 59 and the character is left out whole.
    while (n < text.size() && n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    for (std::size_t i = 0; i < n; ++i)
        out += static_cast<unsigned char>(text[i]) < 0x20 ? '?' : text[i];
    if (n < text.size())
        out += "...";
    return out;
}

// The result is a view into the same memory, so the text behind it must outlive it.
std::string_view Trim(std::string_view v) {
    while (!v.empty() && IsScanSpace(static_cast<unsigned char>(v.front())))
        v.remove_prefix(1);
    while (!v.empty() && IsScanSpace(static_cast<unsigned char>(v.back())))
        v.remove_suffix(1);
    return v;
}

std::string_view Unquoted(std::string_view v) {
    v = Trim(v);
    // The size test keeps a lone quote from counting as both ends. One pair is taken off, with the
    // spaces inside it.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
        v = Trim(v.substr(1, v.size() - 2));
    return v;
}

// The fields of a line between separators (sep 0: runs of white space); a separator that ends
// the line leaves no empty field behind it.
void Split(std::string_view line, char sep, std::vector<std::string_view>& fields) {
    // The fields are views into line and are valid only as long as it is.
    fields.clear();
    if (sep == 0) {
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && IsScanSpace(static_cast<unsigned char>(line[i])))
                ++i;
            const std::size_t b = i;
            while (i < line.size() && !IsScanSpace(static_cast<unsigned char>(line[i])))
                ++i;
            if (i > b)
                fields.push_back(line.substr(b, i - b));
        }
        return;
    }
    for (std::size_t b = 0;;) {
        const std::size_t e = line.find(sep, b);
        fields.push_back(line.substr(b, e == std::string_view::npos ? e : e - b));
        if (e == std::string_view::npos)
            break;
        b = e + 1;
    }
    // Only one empty field is dropped: "1;;" splits into "1", "" and "", and keeps two. A single
    // empty field stays.
    if (fields.size() > 1 && Trim(fields.back()).empty())
        fields.pop_back();
}

// A field that is one number in "%lf" syntax and nothing else; with a decimal comma, "1,5".
bool ParseField(std::string_view field, bool decimalComma, double* value, bool* usedComma) {
    field = Unquoted(field);
    if (field.empty())
        return false;
    // Declared out here because field may point into it until the scan below is done.
    std::string copy;
    // "1,5" becomes "1.5". A field such as "1,2,3" becomes "1.2.3", which is not read to its end
    // and so is refused.
    if (decimalComma && field.find(',') != std::string_view::npos) {
        copy.assign(field);
        std::replace(copy.begin(), copy.end(), ',', '.');
        field = copy;
        *usedComma = true;
    }
    std::size_t consumed = 0;
    return ScanLfItem(field.data(), field.data() + field.size(), true, value, &consumed) ==
               ScanResult::Number &&
           consumed == field.size();
}

// The auto rules over the lines of one file (see ScanTextShape).
class CShapeScan {
public:
    // With a null out the scan only describes the file and checks all its lines; with out it also
    // stores column j, counted from 0, and stops after count values.
    CShapeScan(double* out, int j, int count) : m_pOut(out), m_nJ(j), m_nCount(count) {}

    // One line without its line end; false once nothing more is needed.
    bool Line(std::string_view v) {
        // Blank and comment lines count too, so that messages name the line a reader sees in an
        // editor.
        ++m_nLine;
        if (m_nLine == 1 && v.substr(0, 3) == kBom) {
            s.bBom = true;
            v.remove_prefix(3);
        }
        v = Trim(v);
        if (v.empty())
            return true;
        if (v.front() == '#') {
            if (s.nCommentLines++ == 0)
                s.nFirstComment = m_nLine;
            m_nLastComment = m_nLine;
            // Copied, because v points into a block buffer that the next read overwrites.
            m_strLastComment.assign(v.substr(1));
            return true;
        }
        // Bad always returns true, so !Bad ends the scan. FindSeparator also succeeds on a header
        // line, which Data then lets pass.
        if (!m_bSepKnown && !FindSeparator(v))
            return !Bad(v, Format(Tr("\"%s\" is not a number"), Shown(v).c_str()));
        return Data(v);
    }

    // After the last line end: the rest of the file, a line without one.
    void End(std::string_view rest) {
        // A last line without a line end is only noted, not read as data. A file with nothing but
        // a byte order mark is not noted.
        if (!Trim(rest).empty() && !(m_nLine == 0 && Trim(rest) == kBom))
            s.nUnendedLine = m_nLine + 1;
    }

    // When values are stored, lines after the last one wanted are not checked in that pass.
    bool Done() const { return s.nBadLine != 0 || (m_pOut && m_nStored >= m_nCount); }

    // A line that grows beyond any line of values (a file of other data): refused, not kept.
    void TooLong(std::string_view start) {
        // The line never reached Line, so it is counted here.
        ++m_nLine;
        Bad(start, Format(Tr("a line of more than %d MiB"), static_cast<int>(kMaxLineBytes >> 20)));
    }

    CTextShape s;
    int m_nStored = 0;
    int m_nNonFiniteLine = 0;

private:
    // The first line of values: its separator, and the header or comment line of names above.
    bool FindSeparator(std::string_view v) {
        // The semicolon comes first so that "1,5;2,5" is read as 1.5 and 2.5; split at commas it
        // would give "5;2", which is no number. White space is the last resort and is tried on any
        // line.
        for (const char sep : {';', ',', '\t', '\0'}) {
            if (sep != '\0' && v.find(sep) == std::string_view::npos)
                continue;
            Split(v, sep, m_fields);
            bool comma = false;
            double x = 0.0;
            // A separator is accepted only if each field it gives is a number. A comma inside a
            // number is allowed only between semicolons.
            const bool numbers = std::all_of(m_fields.begin(), m_fields.end(), [&](auto f) {
                return ParseField(f, sep == ';', &x, &comma);
            });
            if (!numbers)
                continue;
            m_bSepKnown = true;
            s.cSeparator = sep;
            s.nColumns = static_cast<int>(m_fields.size());
            s.nFirstDataLine = m_nLine;
            TakeNames();
            return true;
        }
        // One line of text may stand above the values. Its separator is not known yet, so the
        // whole line is kept until the first line of values settles it.
        if (s.nHeaderLine != 0)
            return false; // a second line of text before any values
        s.nHeaderLine = m_nLine;
        s.strHeader.assign(v);
        return true;
    }

    void TakeNames() {
        std::vector<std::string_view> names;
        if (s.nHeaderLine != 0) {
            // The header's names are not checked against the number of columns, so there may be
            // more or fewer of them.
            Split(s.strHeader, s.cSeparator, names);
        } else if (m_nLastComment != 0 && m_nLastComment == m_nLine - 1) {
            // A comment line right above the data naming as many columns (np.savetxt's header).
            Split(Trim(m_strLastComment), s.cSeparator, names);
            double x = 0.0;
            bool comma = false;
            // A comment with another number of fields is plain remarks, and one made only of
            // numbers is a row commented out; neither names the columns.
            if (static_cast<int>(names.size()) != s.nColumns ||
                std::all_of(names.begin(), names.end(),
                            [&](auto f) { return ParseField(f, false, &x, &comma); }))
                names.clear();
        }
        for (std::string_view n : names)
            s.names.emplace_back(Unquoted(n));
    }

    bool Data(std::string_view v) {
        // The separator is still unknown at this point, so the header can't be split.
        if (s.nHeaderLine == m_nLine)
            return true; // the header line itself
        Split(v, s.cSeparator, m_fields);
        if (static_cast<int>(m_fields.size()) != s.nColumns)
            return !Bad(v, Format(Tr("%d values, where line %d holds %d"),
                                  static_cast<int>(m_fields.size()), s.nFirstDataLine,
                                  s.nColumns));
        // A column outside the file stores nothing, but the lines are still checked.
        const bool store = m_pOut && m_nStored < m_nCount && m_nJ >= 0 && m_nJ < s.nColumns;
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            double x = 0.0;
            if (!ParseField(m_fields[i], s.cSeparator == ';', &x, &s.bDecimalComma))
                return !Bad(v, Format(Tr("\"%s\" is not a number"),
                                      Shown(Unquoted(m_fields[i])).c_str()));
            if (store && static_cast<int>(i) == m_nJ) {
                // The value is stored before the later fields of its line are checked, so a caller
                // must look at nBadLine as well as the number stored.
                m_pOut[m_nStored++] = x;
                if (!std::isfinite(x) && m_nNonFiniteLine == 0)
                    m_nNonFiniteLine = m_nLine;
            }
        }
        ++s.nDataLines;
        // Ends the scan as soon as the wanted number of values is stored.
        return !Done();
    }

    // Returns true in every case, which lets callers write !Bad to record the fault and stop in
    // one expression.
    bool Bad(std::string_view line, std::string why) {
        s.nBadLine = m_nLine;
        s.strBadText = Shown(line);
        s.strBad = std::move(why);
        return true;
    }

    double* m_pOut;
    int m_nJ, m_nCount;
    int m_nLine = 0;
    bool m_bSepKnown = false;
    int m_nLastComment = 0;
    std::string m_strLastComment;
    // Kept as a member to reuse its memory; the views in it hold only for the current line.
    std::vector<std::string_view> m_fields;
};

bool IsRegularFile(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

// Reads with pread and its own offset, so the file position that others use does not move. When
// the scan is stopped, stored and nonFiniteLine are left as they were.
CTextShape ScanTextShape(int fd, const std::atomic<int>* stop, double* out, int j, int count,
                         int* stored, int* nonFiniteLine) {
    CShapeScan scan(out, j, count);
    // Blocks of up to kBlockBytes, a small file's size at most.
    struct stat st;
    // One byte more than the file, so a small file fits in one read: 10000 bytes ask for 10001.
    // The buffer is never below 4096.
    const std::size_t want = fstat(fd, &st) == 0 && st.st_size >= 0 &&
                                     static_cast<std::uint64_t>(st.st_size) < kBlockBytes
                                 ? static_cast<std::size_t>(st.st_size) + 1
                                 : kBlockBytes;
    std::vector<char> buf(std::max<std::size_t>(want, 4096));
    std::string carry; // the start of a line that the last block cut
    std::int64_t offset = 0;
    bool done = false;
    while (!done) {
        // Checked once per block, so a stop request waits for at most one block to be scanned.
        if (stop && stop->load(std::memory_order_relaxed) == 1) {
            scan.s.bStopped = true;
            return scan.s;
        }
        const ssize_t n = pread(fd, buf.data(), buf.size(), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        offset += n;
        const std::string_view block(buf.data(), static_cast<std::size_t>(n));
        std::size_t start = 0;
        for (std::size_t e; !done && (e = block.find('\n', start)) != std::string_view::npos;
             start = e + 1) {
            // A line that lies whole in the block is passed on without a copy. With blocks "1
            // 2\\n3" and " 4\\n", the first line goes straight through, while "3" is carried over
            // and completed to "3 4".
            if (carry.empty()) {
                done = !scan.Line(block.substr(start, e - start));
            } else {
                carry.append(block.substr(start, e - start));
                done = !scan.Line(carry);
                carry.clear();
            }
        }
        if (!done)
            carry.append(block.substr(start));
        // Tested after each block, so carry can pass the limit by no more than one block.
        if (!done && carry.size() > kMaxLineBytes) {
            scan.TooLong(carry);
            done = true;
        }
    }
    // After an early end carry is not the tail of the file, so it must not be noted as an unended
    // line.
    if (!done)
        scan.End(carry);
    if (stored)
        *stored = scan.m_nStored;
    if (nonFiniteLine)
        *nonFiniteLine = scan.m_nNonFiniteLine;
    return scan.s;
}

std::string PlacedText(const std::string& name, const CInputMessage& m) {
    return m.nLine > 0 ? Format("%s:%d: %s", name.c_str(), m.nLine, m.text.c_str())
                       : name + ": " + m.text;
}

std::string LinedText(int line, const std::string& text) {
    return line > 0 ? Format(Tr("Line %d: %s"), line, text.c_str()) : text;
}

std::string MoreText(int more) {
    return Format(Tr(" (%d more)"), more);
}

// The hint is added only if the caller names a way to read the file and the refusal has a guess to
// offer.
CInputMessage RefusalMessage(const CInputNotes& notes, const char* readsIt) {
    CInputMessage m{notes.nRefusedLine, notes.strRefusal};
    if (readsIt && !notes.strHint.empty())
        m.text += Format(" (%s? %s)", notes.strHint.c_str(), readsIt);
    return m;
}

// A stopped scan leaves bShapeKnown false, and so does not count as read.
bool AutoRulesRead(const CInputNotes& notes) {
    return notes.bShapeKnown && notes.shape.nBadLine == 0 && notes.shape.nDataLines >= 1;
}

// Lists only what departs from plain columns: separator 0, white space, adds nothing.
std::vector<std::string> ShapeParts(const CTextShape& s) {
    std::vector<std::string> parts;
    if (s.bBom)
        parts.emplace_back(Tr("byte order mark"));
    if (s.nCommentLines > 0)
        parts.push_back(Format(Tr("comment lines: %d (the first on line %d)"), s.nCommentLines,
                               s.nFirstComment));
    if (s.nHeaderLine > 0)
        parts.push_back(Format(Tr("header line %d"), s.nHeaderLine));
    if (s.cSeparator == '\t')
        parts.emplace_back(Tr("separator tab"));
    else if (s.cSeparator)
        parts.push_back(Format(Tr("separator \"%c\""), s.cSeparator));
    if (s.bDecimalComma)
        parts.emplace_back(Tr("decimal comma"));
    return parts;
}

// Each entry holds a line number (0 for none), a full text and a short one. The result depends on
// notes that ReadColumn fills in, such as nAnalysed and nColumn.
std::vector<CInputMessage> InputWarnings(const CInputNotes& notes, bool withColumn) {
    std::vector<CInputMessage> out;
    // With 1000 lines and 512 analysed, 488 are reported as left out. nothing is said while
    // nAnalysed is still 0.
    if (notes.nLines > notes.nAnalysed && notes.nAnalysed > 0) {
        const long long left = notes.nLines - notes.nAnalysed;
        const long long lines = notes.nLines;
        out.push_back({0,
                       Format(Tr("%lld lines of data; the transform takes the first %d (a "
                                 "power of two): %lld left out"),
                              lines, notes.nAnalysed, left),
                       Format(Tr("%lld of %lld lines left out"), left, lines)});
    }
    if (notes.nNonFiniteLine != 0) { // -1: in a stream, whose lines are not known
        const char* what = notes.bNonFiniteNaN ? "NaN" : Tr("infinity");
        // Turns the -1 of a stream into 0, so the message carries no line.
        out.push_back({std::max(0, notes.nNonFiniteLine),
                       Format(Tr("%s in column %d: the mean and every cell of the tables are "
                                 "NaN"),
                              what, notes.nColumn),
                       notes.nNonFiniteLine > 0
                           ? Format(Tr("%s on line %d"), what, notes.nNonFiniteLine)
                           : std::string(what)});
    }
    if (notes.nUnendedLine > 0)
        out.push_back({notes.nUnendedLine,
                       Tr("the last line has no line end; it is not counted as a line"),
                       Format(Tr("line %d has no line end"), notes.nUnendedLine)});
    // nColumns is 0 until the columns are counted, and then there is nothing to compare with.
    if (withColumn && notes.nColumns > 0 && (notes.nColumn > notes.nColumns || notes.nColumn < 1))
        out.push_back({0,
                       Format(Tr("column %d is beyond the file's %d columns; the series is "
                                 "read as zeros"),
                              notes.nColumn, notes.nColumns),
                       Format(Tr("column %d is beyond the file's %d"), notes.nColumn,
                              notes.nColumns)});
    return out;
}

// Empty when the strict reader took the file, so callers can test for that.
std::string AutoRulesSummary(const CInputNotes& notes) {
    if (!notes.bAutoRules)
        return "";
    const CTextShape& s = notes.shape;
    std::string text = Tr("read by the auto rules:");
    for (const std::string& part : ShapeParts(s))
        text += " " + part + ";";
    text += Format(Tr(" data lines: %lld of %d values from line %d"),
                   static_cast<long long>(s.nDataLines), s.nColumns, s.nFirstDataLine);
    // The bound is the number of names, not of columns, as a header may hold fewer names.
    if (notes.nColumn >= 1 && notes.nColumn <= static_cast<int>(s.names.size()))
        text += Format(Tr("; column %d is \"%s\""), notes.nColumn,
                       s.names[static_cast<std::size_t>(notes.nColumn - 1)].c_str());
    return text;
}

// Set before OpenRead, which copies a stream only in Auto mode.
void CAutoReadDblData::SetInputMode(InputMode mode, std::string columnName) {
    m_eMode = mode;
    m_strColumnName = std::move(columnName);
}

// Only the pointer is kept, by the base reader too, so the flag must outlive the reading.
void CAutoReadDblData::SetStopFlag(const std::atomic<int>* stop) {
    m_pStop = stop;
    CTextReadDblData::SetStopFlag(stop);
}

bool CAutoReadDblData::StopRequested() const {
    return m_pStop && m_pStop->load(std::memory_order_relaxed) == 1;
}

bool CAutoReadDblData::WasStopped() const {
    return m_bAutoStopped || CTextReadDblData::WasStopped();
}

FILE* CAutoReadDblData::OpenRead(const char* path) {
    // Notes from an earlier file must not leak into the messages of this one.
    m_notes = CInputNotes();
    m_notes.eMode = m_eMode;
    m_bStrictOk = false;
    m_bAutoStopped = false;
    m_nNameColumn = 0;
    if (!CTextReadDblData::OpenRead(path))
        return nullptr;
    // The auto rules go over the data again with pread, which a pipe can't serve, so a stream is
    // first copied to a temporary file. A stop during the copy also ends here, with WasStopped
    // true.
    if (m_eMode == InputMode::Auto && !IsRegularFile(fileno(m_fp)) && !CopyStream()) {
        // Closing may change errno, and the caller needs the reason of the failed copy.
        const int error = errno;
        CTextReadDblData::Close();
        errno = error;
        return nullptr;
    }
    return m_fp;
}

void CAutoReadDblData::Close() {
    CTextReadDblData::Close();
}

bool CAutoReadDblData::CopyStream() {
    // The system removes this file when it is closed.
    FILE* copy = std::tmpfile();
    if (!copy)
        return false;
    const int in = fileno(m_fp);
    std::vector<char> buf(std::size_t(1) << 16);
    for (;;) {
        if (StopRequested()) {
            m_bAutoStopped = true;
            std::fclose(copy);
            return false;
        }
        pollfd p{in, POLLIN, 0};
        // Waits at most 50 ms at a time, so a stop request is seen even while the writer is
        // silent.
        const int ready = poll(&p, 1, 50);
        if (ready == 0 || (ready < 0 && errno == EINTR))
            continue;
        // Reads from the descriptor, past any buffer of m_fp, so nothing may have been read
        // through m_fp before.
        const ssize_t n = read(in, buf.data(), buf.size());
        if (n == 0)
            break;
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n < 0 || std::fwrite(buf.data(), 1, static_cast<std::size_t>(n), copy) !=
                         static_cast<std::size_t>(n)) {
            // fclose may overwrite errno, so it is saved for OpenRead to pass on.
            const int error = errno;
            std::fclose(copy);
            errno = error;
            return false;
        }
    }
    // Later reads use the descriptor and would miss bytes still in the stdio buffer.
    if (std::fflush(copy) != 0) {
        std::fclose(copy);
        return false;
    }
    // From here on m_fp is the copy, and Close acts on that.
    std::fclose(m_fp);
    m_fp = copy;
    std::rewind(m_fp);
    return true;
}

void CAutoReadDblData::Refuse(int line, std::string text) {
    m_notes.bRefused = true;
    m_notes.nRefusedLine = line;
    m_notes.strRefusal = std::move(text);
}

void CAutoReadDblData::NoteUnendedLine() {
    m_notes.nUnendedLine = 0;
    const int fd = fileno(m_fp);
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0)
        return;
    // Backwards from the end to the last line end: anything but white space after it.
    char buf[4096];
    // Usually the last 4096 bytes settle it. For "1\\n2\\n3" the first byte met from the end is
    // '3', so with two lines counted the unended line is 3.
    for (std::int64_t end = st.st_size; end > 0;) {
        const std::int64_t begin = std::max<std::int64_t>(0, end - std::int64_t(sizeof buf));
        const ssize_t n = pread(fd, buf, static_cast<std::size_t>(end - begin), begin);
        // A short read means the file can't be judged, and no line is noted.
        if (n != end - begin)
            return;
        for (ssize_t i = n - 1; i >= 0; --i) {
            if (buf[i] == '\n')
                return;
            if (!IsScanSpace(static_cast<unsigned char>(buf[i]))) {
                m_notes.nUnendedLine = m_nLines + 1;
                return;
            }
        }
        end = begin;
    }
}

void CAutoReadDblData::ExplainStrictRefusal(bool noLineEnd) {
    const int fd = fileno(m_fp);
    struct stat st;
    // The reason is found by reading the file again, which a stream does not allow.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return;
    if (noLineEnd) {
        Refuse(0, st.st_size == 0 ? Tr("the file is empty") : Tr("no line end in the file"));
        return;
    }
    // The first item that is not a number: its line, and the whole word it stands in.
    CNumberReader rd(fd, 0, st.st_size);
    rd.SetStopFlag(m_pStop);
    double v = 0.0;
    std::int64_t before = 0;
    int r;
    // before ends up just after the last good number, the point from which the bad word is looked
    // for.
    while ((r = rd.Next(&v)) == 1)
        before = rd.Offset();
    if (rd.Stopped())
        return;
    // The numbers ran out without a bad item, so there are too few of them for the lines.
    if (r != 0) {
        Refuse(0, Format(Tr("fewer values than lines (%d lines)"), m_nLines));
        return;
    }
    const std::int64_t line = rd.Newlines() + 1;
    // Starts up to 256 bytes early to reach the start of the word. With before = 1000 the window
    // begins at 744, and b is 256.
    const std::int64_t from = std::max<std::int64_t>(0, before - 256);
    std::string window(512 + kShownText * 4, '\0');
    const ssize_t got = pread(fd, window.data(), window.size(), from);
    window.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    auto space = [&](std::size_t i) { return IsScanSpace(static_cast<unsigned char>(window[i])); };
    std::size_t b = static_cast<std::size_t>(before - from), e = b;
    while (e < window.size() && space(e))
        ++e;
    // No space after the last number means that it was the start of a word: in "12abc" the reader
    // took 12, so b walks back to quote all of it. Otherwise the word begins after the spaces.
    if (e == b)
        while (b > 0 && !space(b - 1))
            --b;
    else
        b = e;
    while (e < window.size() && !space(e))
        ++e;
    const std::string word = window.substr(b, e - b);
    Refuse(static_cast<int>(std::min<std::int64_t>(line, INT_MAX)),
           Format(Tr("\"%s\" is not a number"), Shown(word).c_str()));

    // What the auto rules make of the file: the hint, when they read it whole.
    m_notes.shape = ScanTextShape(fd, m_pStop);
    // After a stop the shape is only partial, and AutoRulesRead then gives no hint.
    m_notes.bShapeKnown = !m_notes.shape.bStopped;
    const CTextShape& s = m_notes.shape;
    if (!AutoRulesRead(m_notes))
        return;
    // The causes that sit on the refused line are tried before the layout of the whole file.
    if (line == 1 && s.bBom && word.compare(0, 3, kBom) == 0)
        m_notes.strHint = Tr("a byte order mark");
    else if (line == s.nHeaderLine)
        m_notes.strHint = Tr("a header line");
    else if (s.nCommentLines > 0 && line == s.nFirstComment)
        m_notes.strHint = Tr("a comment line");
    else if (s.bDecimalComma)
        m_notes.strHint = Tr("values separated by \";\" with a decimal comma");
    else if (s.cSeparator == ',' || s.cSeparator == ';')
        m_notes.strHint = Format(Tr("values separated by \"%c\""), s.cSeparator);
    else
        m_notes.strHint = Tr("another layout");
}

int CAutoReadDblData::CountLines(int* lines) {
    m_bAutoStopped = false;
    const int rc = CTextReadDblData::CountLines(lines);
    // Without a file, or after a stop or a change, the count says nothing about the contents, so
    // no reason is noted.
    if (!m_fp || CTextReadDblData::WasStopped() || WasChanged())
        return rc;
    m_notes.nLines = m_nLines;
    NoteUnendedLine();
    // Strict mode never reads by the auto rules; it only explains the refusal.
    if (m_eMode == InputMode::Strict) {
        if (!rc)
            ExplainStrictRefusal(true);
        return rc;
    }
    int columns = 0;
    // The columns are counted here already, because a file with a header line can pass the line
    // count and still have no columns of numbers.
    if (rc && CTextReadDblData::CountColumns(&columns) && columns >= 1) {
        m_bStrictOk = true;
        return rc;
    }
    // The column count can be stopped as well, and that must not be taken for a refusal.
    if (CTextReadDblData::WasStopped() || WasChanged())
        return 0;
    const CTextShape s = ScanTextShape(fileno(m_fp), m_pStop);
    if (s.bStopped) {
        m_bAutoStopped = true;
        m_nLines = 0;
        if (lines)
            *lines = 0;
        return 0;
    }
    m_notes.shape = s;
    m_notes.bShapeKnown = true;
    // The scan's own line number replaces the one noted after the strict count.
    m_notes.nUnendedLine = s.nUnendedLine;
    // m_nLines is an int, so more data lines than INT_MAX are refused.
    const bool reads = s.nBadLine == 0 && s.nDataLines >= 1 && s.nDataLines <= INT_MAX;
    // Now counts lines of data, not line ends: a header and 1000 rows give 1000.
    m_nLines = reads ? static_cast<int>(s.nDataLines) : 0;
    m_notes.nLines = m_nLines;
    if (lines)
        *lines = m_nLines;
    if (reads) {
        m_notes.bAutoRules = true;
        return 1;
    }
    // A bad line has a place to show and goes first. Then comes a file without any line end, and
    // last one with only blank lines, comments or a header.
    if (s.nBadLine != 0)
        Refuse(s.nBadLine, s.strBad);
    else if (!rc)
        ExplainStrictRefusal(true);
    else
        Refuse(0, Tr("no line holds values"));
    return 0;
}

// Returns the column counted from 1, or 0 after noting a refusal.
int CAutoReadDblData::ColumnByName() {
    const std::vector<std::string>& names = m_notes.shape.names;
    // Names are known only from the auto rules; a file that the strict reader takes has none.
    if (!m_notes.bAutoRules || names.empty()) {
        Refuse(0, Format(Tr("no column named \"%s\": the file has no line of names"),
                         Shown(m_strColumnName).c_str()));
        return 0;
    }
    // An exact match wins: with columns "X" and "x", asking for "x" gives 2.
    const auto exact = std::find(names.begin(), names.end(), m_strColumnName);
    if (exact != names.end())
        return static_cast<int>(exact - names.begin()) + 1;
    int found = 0, matches = 0;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i].size() == m_strColumnName.size() &&
            std::equal(names[i].begin(), names[i].end(), m_strColumnName.begin(),
                       [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                   std::tolower(static_cast<unsigned char>(b)); }))
            found = static_cast<int>(i) + 1, ++matches;
    // Ignoring case, a name counts only if one column fits; with two fits the refusal lists the
    // columns.
    if (matches == 1)
        return found;
    std::string list;
    for (const std::string& n : names)
        list += (list.empty() ? "" : ", ") + Shown(n);
    // Without a header line the names came from the comment right above the first data line.
    const int line = m_notes.shape.nHeaderLine ? m_notes.shape.nHeaderLine
                                               : m_notes.shape.nFirstDataLine - 1;
    Refuse(line, Format(Tr("no column named \"%s\"; the columns are %s"),
                        Shown(m_strColumnName).c_str(), list.c_str()));
    return 0;
}

int CAutoReadDblData::CountColumns(int* columns) {
    m_bAutoStopped = false;
    int rc;
    // The count of columns comes from the scan in CountLines, so the file is not read again.
    if (m_eMode == InputMode::Auto && m_notes.bAutoRules) {
        m_nColumns = m_notes.shape.nColumns;
        if (columns)
            *columns = m_nColumns;
        rc = 1;
    } else {
        rc = CTextReadDblData::CountColumns(columns);
        const int c = columns ? *columns : m_nColumns;
        // With no lines counted, CountLines has already given the reason.
        if (m_eMode == InputMode::Strict && (!rc || c == 0) && m_nLines >= 1 && m_fp &&
            !CTextReadDblData::WasStopped() && !WasChanged())
            ExplainStrictRefusal(false);
    }
    m_notes.nColumns = m_nColumns;
    // The name is resolved here, once the columns are known, and ReadColumn then uses the number.
    if (rc && m_nColumns >= 1 && !m_strColumnName.empty()) {
        m_nNameColumn = ColumnByName();
        if (m_nNameColumn == 0)
            return 0;
    }
    return rc;
}

void CAutoReadDblData::NoteNonFinite(const double* out, int column, int count) {
    if (column < 1 || column > m_nColumns)
        return;
    // Only the first such value is reported.
    const double* bad = std::find_if(out, out + count, [](double x) { return !std::isfinite(x); });
    if (bad == out + count)
        return;
    m_notes.bNonFiniteNaN = std::isnan(*bad);
    m_notes.nNonFiniteLine = -1; // a stream: its line is not known
    const int fd = fileno(m_fp);
    if (!IsRegularFile(fd))
        return;
    // The line of value number (column - 1) + t * C of the stream of numbers.
    const std::int64_t wanted =
        (column - 1) + static_cast<std::int64_t>(bad - out) * static_cast<std::int64_t>(m_nColumns);
    CNumberReader rd(fd, 0);
    rd.SetStopFlag(m_pStop);
    double v = 0.0;
    // Reads all numbers up to the wanted one just to learn its line. A stop leaves the line at -1.
    for (std::int64_t n = 0; rd.Next(&v) == 1; ++n)
        if (n == wanted) {
            m_notes.nNonFiniteLine = static_cast<int>(std::min<std::int64_t>(rd.Newlines() + 1,
                                                                             INT_MAX));
            return;
        }
}

int CAutoReadDblData::ReadColumn(double* out, int column, int count) {
    m_bAutoStopped = false;
    // A column chosen by name overrides the number passed in.
    if (m_nNameColumn > 0)
        column = m_nNameColumn;
    m_notes.nColumn = column;
    m_notes.nAnalysed = count;
    // Follows the choice made in CountLines, so both calls read the file by the same rules.
    if (!(m_eMode == InputMode::Auto && m_notes.bAutoRules)) {
        const int rc = CTextReadDblData::ReadColumn(out, column, count);
        if (rc && m_fp && out && count > 0)
            NoteNonFinite(out, column, count);
        return rc;
    }
    if (!m_fp || !out || count < 1 || column < 1 || column > m_nColumns)
        return 1; // as the strict reader: a column beyond the file's reads nothing
    // The scan counts columns from 0, the callers from 1.
    int stored = 0, nonFinite = 0;
    const CTextShape s = ScanTextShape(fileno(m_fp), m_pStop, out, column - 1, count, &stored,
                                       &nonFinite);
    if (s.bStopped) {
        m_bAutoStopped = true;
        return 0;
    }
    m_notes.nNonFiniteLine = nonFinite;
    if (nonFinite > 0) {
        // The scan gives only the line, so the value itself is looked up to tell NaN from
        // infinity.
        const double* bad =
            std::find_if(out, out + stored, [](double x) { return !std::isfinite(x); });
        m_notes.bNonFiniteNaN = bad != out + stored && std::isnan(*bad);
    }
    // The file must give again what the count found: else it changed meanwhile.
    const std::int64_t expected = std::min<std::int64_t>(count, m_notes.shape.nDataLines);
    return s.nBadLine == 0 && stored == expected ? 1 : 0;
}
