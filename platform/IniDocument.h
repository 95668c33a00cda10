// The text of an INI file as lines, with the Windows lookup rules: section and key names compare
// without regard to ASCII case, blanks around names and values are ignored, the first match wins.
// Lines that are neither a section header nor a key are kept as they are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quavio {

class CIniDocument {
public:
    enum class LineKind { Other, Section, Key };

    // UTF-8 (with or without a byte order mark) or UTF-16LE with its byte order mark; the text is
    // held as UTF-8 and written back in the encoding it was read in.
    void Parse(std::string_view text);
    // The file's text; false when it would not parse back into the same lines (such as a text
    // that UTF-16 cannot carry).
    bool Serialize(std::string& out) const;

    // What a line is to a lookup: a section header (its name), a key (its name and value), or
    // other text.
    static LineKind ClassifyLine(std::string_view text, std::string_view& name,
                                 std::string_view& value);

    // The trimmed value of the first key of that name in the first section of that name.
    bool Find(std::string_view section, std::string_view key, std::string& value) const;
    // Replaces the first match's value (the key keeps its spelling), else adds the key to the first
    // matching section, else adds the section at the end.
    void Set(std::string_view section, std::string_view key, std::string_view value);
    bool RemoveKey(std::string_view section, std::string_view key);
    bool RemoveSection(std::string_view section);

    // Names and values that would not read back as written (line breaks, '=' in a key, ']' in
    // a section, surrounding blanks, a key that would read as a section header or is empty).
    static bool IsStorableSection(std::string_view section);
    static bool IsStorableKey(std::string_view key);
    static bool IsStorableValue(std::string_view value);

private:
    using Kind = LineKind;
    enum class Encoding { Utf8, Utf8Marked, Utf16Le };
    struct Line {
        Kind kind = Kind::Other;
        std::string text; // the line without its line end
        std::string name; // section or key name, trimmed
        std::string value;
    };
    static Line Classify(std::string text);
    // Index of the first section header with that name, or npos.
    size_t FindSection(std::string_view section) const;
    size_t FindKey(size_t sectionLine, std::string_view key) const;
    size_t SectionEnd(size_t sectionLine) const;

    std::vector<Line> m_lines;
    Encoding m_encoding = Encoding::Utf8;
    std::string m_eol = "\n";
    bool m_finalEol = true;
};

bool EqualsNoCase(std::string_view a, std::string_view b);
// The index of the first '\r' or '\n' at or after pos, or the text's size.
size_t FindLineEnd(std::string_view text, size_t pos);
// Well-formed UTF-8: no stray, overlong or cut sequence, no surrogate.
bool IsUtf8(std::string_view text);
std::string_view TrimBlanks(std::string_view s);

} // namespace quavio
