#include "IniDocument.h"

#include <cstdint>

namespace quavio {

namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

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
            u = 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (u >= 0xD800 && u < 0xE000) {
            u = 0xFFFD;
        }
        AppendUtf8(out, u);
    }
    return out;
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

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

CIniDocument::Line CIniDocument::Classify(std::string text) {
    Line line;
    std::string_view t = TrimBlanks(text);
    if (!t.empty() && t.front() == '[') {
        size_t close = t.find(']');
        if (close != std::string_view::npos) {
            line.kind = Kind::Section;
            line.name = std::string(TrimBlanks(t.substr(1, close - 1)));
        }
    } else {
        size_t eq = t.find('=');
        if (eq != std::string_view::npos && eq > 0) {
            line.kind = Kind::Key;
            line.name = std::string(TrimBlanks(t.substr(0, eq)));
            line.value = std::string(TrimBlanks(t.substr(eq + 1)));
        }
    }
    line.text = std::move(text);
    return line;
}

void CIniDocument::Parse(std::string_view text) {
    m_lines.clear();
    m_eol = "\n";
    std::string converted;
    if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFF &&
        static_cast<unsigned char>(text[1]) == 0xFE) {
        converted = FromUtf16Le(text.substr(2));
        text = converted;
    } else if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    bool eolSeen = false;
    size_t pos = 0;
    m_finalEol = text.empty() || text.back() == '\n' || text.back() == '\r';
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            m_lines.push_back(Classify(std::string(text.substr(pos))));
            break;
        }
        m_lines.push_back(Classify(std::string(text.substr(pos, end - pos))));
        size_t next = end + 1;
        if (text[end] == '\r' && next < text.size() && text[next] == '\n')
            ++next;
        if (!eolSeen) {
            m_eol = std::string(text.substr(end, next - end));
            eolSeen = true;
        }
        pos = next;
    }
}

std::string CIniDocument::Serialize() const {
    std::string out;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        out += m_lines[i].text;
        if (i + 1 < m_lines.size() || m_finalEol)
            out += m_eol;
    }
    // Text that begins like a byte order mark gets a UTF-8 one before it, so that it reads back
    // as this text and not as a mark (e.g. a file that held U+FEFF after its UTF-16 mark).
    if (out.starts_with("\xFF\xFE") || out.starts_with("\xEF\xBB\xBF"))
        out.insert(0, "\xEF\xBB\xBF");
    return out;
}

size_t CIniDocument::FindSection(std::string_view section) const {
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].kind == Kind::Section && EqualsNoCase(m_lines[i].name, section))
            return i;
    return std::string::npos;
}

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
    if (k != std::string::npos) {
        // The key keeps the spelling it has in the file.
        m_lines[k] = Classify(m_lines[k].name + "=" + std::string(value));
        return;
    }
    // After the section's last non-blank line, so blank separator lines stay in place.
    size_t at = SectionEnd(s);
    while (at > s + 1 && TrimBlanks(m_lines[at - 1].text).empty())
        --at;
    if (at == m_lines.size())
        m_finalEol = true;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), Classify(std::move(text)));
}

bool CIniDocument::RemoveKey(std::string_view section, std::string_view key) {
    size_t s = FindSection(TrimBlanks(section));
    if (s == std::string::npos)
        return false;
    size_t k = FindKey(s, TrimBlanks(key));
    if (k == std::string::npos)
        return false;
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(k));
    return true;
}

bool CIniDocument::RemoveSection(std::string_view section) {
    size_t s = FindSection(TrimBlanks(section));
    if (s == std::string::npos)
        return false;
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(s),
                  m_lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(s)));
    return true;
}

bool CIniDocument::IsStorableSection(std::string_view section) {
    return !HasLineBreak(section) && section.find(']') == std::string_view::npos &&
           section.find('\0') == std::string_view::npos && TrimBlanks(section) == section;
}

bool CIniDocument::IsStorableKey(std::string_view key) {
    return !key.empty() && !HasLineBreak(key) && key.find('=') == std::string_view::npos &&
           key.find('\0') == std::string_view::npos && key.front() != '[' && TrimBlanks(key) == key;
}

bool CIniDocument::IsStorableValue(std::string_view value) {
    return !HasLineBreak(value) && value.find('\0') == std::string_view::npos;
}

} // namespace quavio
