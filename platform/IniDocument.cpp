// An INI file's lines, its encoding and line ends: parsed, edited and written back unchanged elsewhere.
#include "IniDocument.h"

#include <cstdint>

namespace quavio {

namespace {

// Changes ASCII letters alone, whatever the locale. Bytes of multi-byte UTF-8 characters pass
// unchanged, and the length stays the same, which lets EqualsNoCase reject texts of different
// sizes at once.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Expects a valid code point, since it checks nothing itself; FromUtf16Le replaces lone surrogates
// before calling. U+20AC, for example, takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// UTF-16LE text after its byte order mark; unpaired surrogates become U+FFFD.
std::string FromUtf16Le(std::string_view bytes) {
    std::string out;
    size_t n = bytes.size() / 2;
    auto unit = [&](size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2 * i])) |
               (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2 * i + 1])) << 8);
    };
    for (size_t i = 0; i < n; ++i) {
        std::uint32_t u = unit(i);
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < n && unit(i + 1) >= 0xDC00 &&
            unit(i + 1) < 0xE000) {
            // A pair carries ten bits in each half: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
            // = 0x1F600. The extra step of i consumes the low half.
            u = 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (u >= 0xD800 && u < 0xE000) {
            u = 0xFFFD;
        }
        AppendUtf8(out, u);
    }
    return out;
}

// The code point of the well-formed UTF-8 sequence at text[i] and its length; 0 when there is
// none (a stray, overlong or cut sequence, a surrogate, or beyond U+10FFFF).
size_t DecodeUtf8(std::string_view text, size_t i, std::uint32_t& cp) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    // C0 and C1 could only begin overlong forms, and F5 and above would exceed U+10FFFF, so they
    // get length 0 like a stray continuation byte.
    const size_t len = b0 < 0x80                 ? 1
                       : b0 >= 0xC2 && b0 < 0xE0 ? 2
                       : b0 >= 0xE0 && b0 < 0xF0 ? 3
                       : b0 >= 0xF0 && b0 < 0xF5 ? 4
                                                 : 0;
    if (len == 0 || i + len > text.size())
        return 0;
    // The shifted mask strips the length marker from the first byte: 0x1F for two bytes, 0x0F for
    // three, 0x07 for four.
    cp = len == 1 ? b0 : b0 & (0x7Fu >> len);
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3Fu);
    }
    static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // kLeast is indexed by the length and holds the smallest code point that needs it. E0 80 80
    // decodes to 0, below 0x800, and is refused as overlong.
    if (cp < kLeast[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000))
        return 0;
    return len;
}

// Well-formed UTF-8 as UTF-16LE, appended to out; false when the text is not well-formed.
bool AppendUtf16Le(std::string_view text, std::string& out) {
    auto unit = [&out](std::uint32_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    };
    for (size_t i = 0; i < text.size();) {
        std::uint32_t cp = 0;
        const size_t len = DecodeUtf8(text, i, cp);
        // The units written so far stay in out, so its content is meaningless after false.
        if (len == 0)
            return false;
        if (cp >= 0x10000) {
            // The reverse of FromUtf16Le: 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D
            // give D83D and lower ten bits 0x200 give DE00.
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            unit(cp);
        }
        i += len;
    }
    return true;
}

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

// Gives text.size() when no line end follows; Parse relies on this to recognise a last line
// without one.
size_t FindLineEnd(std::string_view text, size_t pos) {
    // A plain loop: find_first_of calls memchr once for every character.
    while (pos < text.size() && text[pos] != '\n' && text[pos] != '\r')
        ++pos;
    return pos;
}

bool IsUtf8(std::string_view text) {
    std::uint32_t cp = 0;
    for (size_t i = 0, len = 0; i < text.size(); i += len) {
        if (static_cast<unsigned char>(text[i]) < 0x80)
            len = 1;
        else if ((len = DecodeUtf8(text, i, cp)) == 0)
            return false;
    }
    return true;
}

// The result is a view into the caller's characters, which must outlive it.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The name and value are views into text. Comment lines get no special treatment: ";x=1" is a key
// named ";x". What follows the first ']' of a section line is ignored, and a line that begins with
// '[' but has no ']' is Other even if it contains '='.
CIniDocument::LineKind CIniDocument::ClassifyLine(std::string_view text, std::string_view& name,
                                                  std::string_view& value) {
    name = value = std::string_view();
    std::string_view t = TrimBlanks(text);
    if (!t.empty() && t.front() == '[') {
        size_t close = t.find(']');
        if (close == std::string_view::npos)
            return LineKind::Other;
        name = TrimBlanks(t.substr(1, close - 1));
        return LineKind::Section;
    }
    size_t eq = t.find('=');
    // Blanks are already trimmed, so '=' at 0 means there is no name. The first '=' splits the
    // line: "a = b = c" has the name "a" and the value "b = c".
    if (eq == std::string_view::npos || eq == 0)
        return LineKind::Other;
    name = TrimBlanks(t.substr(0, eq));
    value = TrimBlanks(t.substr(eq + 1));
    return LineKind::Key;
}

CIniDocument::Line CIniDocument::Classify(std::string text) {
    Line line;
    std::string_view name, value;
    line.kind = ClassifyLine(text, name, value);
    // The name and value must be copied before text is moved from, because their views point into
    // it.
    line.name = std::string(name);
    line.value = std::string(value);
    line.text = std::move(text);
    return line;
}

void CIniDocument::Parse(std::string_view text) {
    m_lines.clear();
    m_eol = "\n";
    m_encoding = Encoding::Utf8;
    // Declared at function level because text becomes a view of it for UTF-16 input and is read
    // until the end of the loop.
    std::string converted;
    if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFF &&
        static_cast<unsigned char>(text[1]) == 0xFE) {
        converted = FromUtf16Le(text.substr(2));
        text = converted;
        m_encoding = Encoding::Utf16Le;
    } else if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
        m_encoding = Encoding::Utf8Marked;
    }
    bool eolSeen = false;
    size_t pos = 0;
    m_finalEol = text.empty() || text.back() == '\n' || text.back() == '\r';
    while (pos < text.size()) {
        size_t end = FindLineEnd(text, pos);
        if (end == text.size()) {
            m_lines.push_back(Classify(std::string(text.substr(pos))));
            break;
        }
        m_lines.push_back(Classify(std::string(text.substr(pos, end - pos))));
        size_t next = end + 1;
        if (text[end] == '\r' && next < text.size() && text[next] == '\n')
            ++next;
        // The first line end becomes the one for the whole document, so Serialize writes a file
        // with mixed line ends with this one throughout. "\r\n" counts as one end, and a lone '\r'
        // is one too.
        if (!eolSeen) {
            m_eol = std::string(text.substr(end, next - end));
            eolSeen = true;
        }
        pos = next;
    }
}

bool CIniDocument::Serialize(std::string& out) const {
    std::string text;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        text += m_lines[i].text;
        if (i + 1 < m_lines.size() || m_finalEol)
            text += m_eol;
    }
    bool encoded = true;
    switch (m_encoding) {
    case Encoding::Utf8:
        out = std::move(text);
        break;
    case Encoding::Utf8Marked:
        out = "\xEF\xBB\xBF" + text;
        break;
    case Encoding::Utf16Le:
        out = "\xFF\xFE";
        encoded = AppendUtf16Le(text, out);
        break;
    }
    if (!encoded)
        return false;
    // Reads the result back and compares it line by line. A value "b\nc" passed to Set without the
    // IsStorable checks, for instance, would return as two lines and fail the count. Since out has
    // been overwritten by then, callers must not use it after false.
    CIniDocument again;
    again.Parse(out);
    if (again.m_lines.size() != m_lines.size())
        return false;
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (again.m_lines[i].text != m_lines[i].text)
            return false;
    return true;
}

// The first section of that name wins; keys under a later section with the same name are not
// found.
size_t CIniDocument::FindSection(std::string_view section) const {
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].kind == Kind::Section && EqualsNoCase(m_lines[i].name, section))
            return i;
    return std::string::npos;
}

// One past the section's last line: the next section header, or m_lines.size() for the last
// section.
size_t CIniDocument::SectionEnd(size_t sectionLine) const {
    size_t i = sectionLine + 1;
    while (i < m_lines.size() && m_lines[i].kind != Kind::Section)
        ++i;
    return i;
}

size_t CIniDocument::FindKey(size_t sectionLine, std::string_view key) const {
    size_t end = SectionEnd(sectionLine);
    for (size_t i = sectionLine + 1; i < end; ++i)
        if (m_lines[i].kind == Kind::Key && EqualsNoCase(m_lines[i].name, key))
            return i;
    return std::string::npos;
}

bool CIniDocument::Find(std::string_view section, std::string_view key, std::string& value) const {
    // Stored names are already trimmed, so trimming the arguments too makes blanks around them
    // irrelevant. The value is left untouched when nothing is found.
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    size_t s = FindSection(section);
    if (s == std::string::npos)
        return false;
    size_t k = FindKey(s, key);
    if (k == std::string::npos)
        return false;
    value = m_lines[k].value;
    return true;
}

// Unlike Find, this does not trim the names: a key " a" would miss an existing "a" and be added as
// a second line. Callers should pass names that satisfy IsStorableSection and IsStorableKey.
void CIniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    std::string text = std::string(key) + "=" + std::string(value);
    size_t s = FindSection(section);
    if (s == std::string::npos) {
        if (!m_lines.empty() && !m_finalEol)
            m_finalEol = true;
        m_lines.push_back(Classify("[" + std::string(section) + "]"));
        m_lines.push_back(Classify(std::move(text)));
        m_finalEol = true;
        return;
    }
    size_t k = FindKey(s, key);
    // The line is rebuilt, so blanks around '=' go: "Path = old" becomes "Path=new".
    if (k != std::string::npos) {
        // The key keeps the spelling it has in the file.
        m_lines[k] = Classify(m_lines[k].name + "=" + std::string(value));
        return;
    }
    // After the section's last non-blank line, so blank separator lines stay in place.
    size_t at = SectionEnd(s);
    // With the lines "[A]", "x=1", "" and "[B]", at goes from 3 to 2 and the new key lands right
    // below "x=1". The bound s + 1 keeps it below the header when the section is empty.
    while (at > s + 1 && TrimBlanks(m_lines[at - 1].text).empty())
        --at;
    if (at == m_lines.size())
        m_finalEol = true;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), Classify(std::move(text)));
}

// Takes out the first match alone, so a second line with the same key in that section becomes the
// one Find returns. False means that nothing was changed.
bool CIniDocument::RemoveKey(std::string_view section, std::string_view key) {
    size_t s = FindSection(TrimBlanks(section));
    if (s == std::string::npos)
        return false;
    size_t k = FindKey(s, TrimBlanks(key));
    if (k == std::string::npos)
        return false;
    if (k + 1 == m_lines.size())
        m_finalEol = true; // the lines before the last one end with a line end
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(k));
    return true;
}

bool CIniDocument::RemoveSection(std::string_view section) {
    size_t s = FindSection(TrimBlanks(section));
    if (s == std::string::npos)
        return false;
    const size_t end = SectionEnd(s);
    if (end == m_lines.size())
        m_finalEol = true; // the lines before the last one end with a line end
    // The range runs from the header up to the next one, so blank and unrecognised lines in
    // between go as well.
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(s),
                  m_lines.begin() + static_cast<std::ptrdiff_t>(end));
    return true;
}

bool CIniDocument::IsStorableSection(std::string_view section) {
    // ClassifyLine stops at the first ']' and trims, so "a]b" would read back as "a" and " a" as
    // "a". An empty name passes, since "[]" reads back as a section with an empty name.
    return !HasLineBreak(section) && section.find(']') == std::string_view::npos &&
           section.find('\0') == std::string_view::npos && TrimBlanks(section) == section;
}

bool CIniDocument::IsStorableKey(std::string_view key) {
    // A leading '[' would turn the line into a section or Other, and '=' would cut the name short:
    // the key "a=b" would read back as "a".
    return !key.empty() && !HasLineBreak(key) && key.find('=') == std::string_view::npos &&
           key.find('\0') == std::string_view::npos && key.front() != '[' && TrimBlanks(key) == key;
}

bool CIniDocument::IsStorableValue(std::string_view value) {
    // '=' is allowed here because lines are split at their first one, which ends the key.
    return !HasLineBreak(value) && value.find('\0') == std::string_view::npos;
}

} // namespace quavio
