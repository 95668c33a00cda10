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
    // UTF-8 (a leading byte order mark is skipped) or UTF-16LE with its byte order mark.
    void Parse(std::string_view text);
    std::string Serialize() const;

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
    enum class Kind { Other, Section, Key };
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
    std::string m_eol = "\n";
    bool m_finalEol = true;
};

bool EqualsNoCase(std::string_view a, std::string_view b);
std::string_view TrimBlanks(std::string_view s);

} // namespace quavio
