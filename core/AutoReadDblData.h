// The data reader of a run: the strict reader of whitespace-separated numbers, and on request
// (InputMode::Auto) the files people have beside it: "#" comment lines, a header line of names,
// values separated by commas, semicolons (with a decimal comma) or tabs, a UTF-8 byte order mark.
// Either way it notes what the file holds for the run's warnings and a refusal's place.
#pragma once

#include "TextReadDblData.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// The rules a data file is read by. Auto reads every file that Strict reads exactly as Strict
// does, and only the files Strict refuses by its own rules.
enum class InputMode { Strict, Auto };

// What the auto rules find in a file, line by line.
struct CTextShape {
    bool bBom = false;              // a UTF-8 byte order mark opens the file
    int nCommentLines = 0;          // lines whose first non-blank character is '#'
    int nFirstComment = 0;          // 1-based line of the first of them; 0 for none
    int nHeaderLine = 0;            // the line of column names before the data; 0 for none
    std::string strHeader;          // its text
    std::vector<std::string> names; // the columns' names (header, or a comment line above the data)
    char cSeparator = 0;            // ',', ';' or '\t'; 0 for white space
    bool bDecimalComma = false;     // values such as 1,5 with ';' between them
    int nFirstDataLine = 0;         // 1-based; 0 when no line holds values
    std::int64_t nDataLines = 0;    // lines of values (comment, header and blank lines not counted)
    int nColumns = 0;               // values on each data line
    int nUnendedLine = 0;           // a last line without a line end (not read); 0 for none
    // Where the rules failed (0: they read the file): the line, the text and what is wrong.
    int nBadLine = 0;
    std::string strBadText;
    std::string strBad;
    bool bStopped = false; // the stop flag ended the pass
};

// What a run's reading of its input found, for its warnings and, when the file was refused,
// for the place and the text: filled by the reader's calls, kept until the next OpenRead.
struct CInputNotes {
    InputMode eMode = InputMode::Strict;
    bool bAutoRules = false; // the strict rules refused the file and the auto rules read it
    CTextShape shape;        // what the auto rules found (also as a hint after a refusal)
    bool bShapeKnown = false;
    // A refused file: where (line 0: the file as a whole) and why, and what the auto rules make
    // of it when they would read it (the hint), else "".
    bool bRefused = false;
    int nRefusedLine = 0;
    std::string strRefusal;
    std::string strHint;
    // After the counts and the read.
    std::int64_t nLines = 0;    // lines counted (data lines under the auto rules)
    int nColumns = 0;           // the column count
    int nColumn = 0;            // the 1-based column read (a name's number)
    int nAnalysed = 0;          // samples asked for (the power of two)
    int nUnendedLine = 0;       // a last line without a line end, not counted; 0 for none
    int nNonFiniteLine = 0;     // the first line whose sample is NaN or infinite; 0 for none,
                                // -1 when the file is a stream (its line is not known)
    bool bNonFiniteNaN = false; // that sample is a NaN (else an infinity)
};

// One message about the input: a line of the file (0 for the file as a whole) and the text.
struct CInputMessage {
    int nLine = 0;
    std::string text;
    std::string brief = {}; // a short form for a narrow line (a warning's); "" for none
};

// The file's refusal: what failed and where (in the process's language), and with readsIt
// ("--input auto reads it") the hint of what the auto rules would read, when they would.
CInputMessage RefusalMessage(const CInputNotes& notes, const char* readsIt = nullptr);
// What the auto rules found beside lines of values ("header line 1", "separator \",\"", ...).
std::vector<std::string> ShapeParts(const CTextShape& shape);
// Whether the auto rules read the whole file of a refusal's notes.
bool AutoRulesRead(const CInputNotes& notes);
// The warnings of a run that read its input: samples left out by the power-of-two rule, NaN or
// infinity among the samples, a last line without a line end, a column beyond the file's.
// withColumn false leaves out the column beyond the file's (for a caller that tells it itself).
std::vector<CInputMessage> InputWarnings(const CInputNotes& notes, bool withColumn = true);
// How the auto rules read the file (comment lines, header, separator), "" under the strict rules.
std::string AutoRulesSummary(const CInputNotes& notes);
// "name:line: text" (or "name: text" for line 0), the place as compilers give it.
std::string PlacedText(const std::string& name, const CInputMessage& m);
// "Line 3: text" (text alone for line 0), for a window that names its file elsewhere.
std::string LinedText(int line, const std::string& text);
// " (2 more)": how many messages a short line leaves to its tooltip.
std::string MoreText(int more);

// The auto rules' pass over the file behind fd (a regular file, read from its start): the
// shape, and, when out is given, the values of 0-based column j of the first count data lines
// (*stored of them; *nonFiniteLine the line of the first NaN or infinity among them, or 0).
CTextShape ScanTextShape(int fd, const std::atomic<int>* stop, double* out = nullptr,
                         int j = 0, int count = 0, int* stored = nullptr,
                         int* nonFiniteLine = nullptr);

class CAutoReadDblData : public CTextReadDblData {
public:
    // The rules of the next files, and a column chosen by its name in the header ("" for the
    // column number ReadColumn is given).
    void SetInputMode(InputMode mode, std::string columnName = std::string());
    InputMode GetInputMode() const { return m_eMode; }

    FILE* OpenRead(const char* path) override;
    void Close() override;
    int CountLines(int* lines) override;
    int CountColumns(int* columns) override;
    int ReadColumn(double* out, int column, int count) override;

    // These hide the strict reader's own, whose flag they set too: the auto rules' passes stop
    // at the same flag, and a stop in them is told the same way.
    void SetStopFlag(const std::atomic<int>* stop);
    bool WasStopped() const;

    // What the last file's calls found; kept after Close, reset by OpenRead.
    const CInputNotes& Notes() const { return m_notes; }

private:
    bool StopRequested() const;
    // Under auto rules a stream is copied to a temporary file first, for the passes after the
    // strict reader's; false when that failed or was stopped.
    bool CopyStream();
    void Refuse(int line, std::string text);
    // After the strict rules refused the file: where, and what the auto rules make of it.
    void ExplainStrictRefusal(bool noLineEnd);
    // The 1-based column whose name is m_strColumnName, or 0 (with the refusal noted).
    int ColumnByName();
    void NoteUnendedLine();
    void NoteNonFinite(const double* out, int column, int count);

    InputMode m_eMode = InputMode::Strict;
    std::string m_strColumnName;
    const std::atomic<int>* m_pStop = nullptr;
    bool m_bAutoStopped = false; // a pass of the auto rules was stopped
    bool m_bStrictOk = false;    // the strict rules counted the open file
    int m_nNameColumn = 0;
    CInputNotes m_notes;
};
