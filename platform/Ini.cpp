// INI files with the Windows rules: case-insensitive names, the first match wins, writes that read back.
#include "Ini.h"

#include "FileIo.h"
#include "IniDocument.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Large enough for any real INI file; anything bigger is not one.
constexpr std::size_t kMaxIniBytes = 16u << 20;

// Missing and unusable files both give false, so the two readers below fall back to their default
// in either case.
bool LoadIni(LPCSTR fileName, quavio::CIniDocument& doc) {
    std::string text;
    if (!fileName || !*fileName ||
        quavio::ReadWholeFile(fileName, text, kMaxIniBytes) != quavio::FileReadResult::Ok)
        return false;
    doc.Parse(text);
    return true;
}

// Removes one matching pair; the size check leaves a lone quote character as it is.
std::string Unquote(std::string v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

DWORD CopyOut(const std::string& text, LPSTR out, DWORD size) {
    // The size counts the terminator: "hello" with size 4 becomes "hel" and returns 3. Zero has to
    // be refused first, since size - 1 would wrap around.
    if (!out || size == 0)
        return 0;
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return static_cast<DWORD>(n);
}

} // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR out,
                               DWORD size, LPCSTR fileName) {
    if (!section || !key)
        return CopyOut(std::string(), out, size);
    quavio::CIniDocument doc;
    std::string value;
    if (LoadIni(fileName, doc) && doc.Find(section, key, value))
        return CopyOut(Unquote(value), out, size);
    // The default loses trailing blanks but, unlike a value from the file, keeps its quotes.
    std::string def = defaultText ? defaultText : "";
    while (!def.empty() && (def.back() == ' ' || def.back() == '\t'))
        def.pop_back();
    return CopyOut(def, out, size);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName) {
    quavio::CIniDocument doc;
    std::string value;
    if (!section || !key || !LoadIni(fileName, doc) || !doc.Find(section, key, value))
        return static_cast<UINT>(defaultValue);
    value = Unquote(value);
    if (value.empty())
        return static_cast<UINT>(defaultValue);
    const char* p = value.c_str();
    bool negative = false;
    // The sign is taken before the 0x prefix, so "-0x10" is read as minus 16.
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    int base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    unsigned long long n = 0;
    for (; *p; ++p) {
        int digit;
        if (*p >= '0' && *p <= '9')
            digit = *p - '0';
        else if (base == 16 && *p >= 'a' && *p <= 'f')
            digit = *p - 'a' + 10;
        else if (base == 16 && *p >= 'A' && *p <= 'F')
            digit = *p - 'A' + 10;
        else
            break;
        n = n * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        // Holding n at 0x100000000 after each digit keeps the next multiplication within 64 bits,
        // however long the number is. After the loop it becomes 0xFFFFFFFF.
        if (n > 0xFFFFFFFFull)
            n = 0xFFFFFFFFull + 1; // saturate; reduced below
    }
    if (n > 0xFFFFFFFFull)
        n = 0xFFFFFFFFull;
    UINT u = static_cast<UINT>(n);
    // Negation wraps modulo 2^32: "-5" returns 0xFFFFFFFB, which a caller reads as -5 after
    // converting to int.
    return negative ? 0u - u : u;
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    using quavio::CIniDocument;
    // Names and values are checked before the file is touched, so a refused call leaves it as it
    // was.
    if (!section || !fileName || !*fileName || !CIniDocument::IsStorableSection(section) ||
        (key && !CIniDocument::IsStorableKey(key)) ||
        (key && value && !CIniDocument::IsStorableValue(value)))
        return FALSE;
    CIniDocument doc;
    std::string text;
    switch (quavio::ReadWholeFile(fileName, text, kMaxIniBytes)) {
    case quavio::FileReadResult::Ok:
        doc.Parse(text);
        break;
    // The document stays empty: setting a key then creates the file, while removing something
    // finds nothing and returns TRUE without creating it.
    case quavio::FileReadResult::Missing:
        break;
    case quavio::FileReadResult::Unusable:
        return FALSE; // never replace what we could not read
    }
    if (!key) {
        // Nothing to remove counts as success, and the file is not rewritten.
        if (!doc.RemoveSection(section))
            return TRUE;
    } else if (!value) {
        if (!doc.RemoveKey(section, key))
            return TRUE;
    } else {
        doc.Set(section, key, value);
    }
    // The file keeps its encoding; a change that it cannot carry (bytes that are no UTF-8, in a
    // UTF-16 file) fails rather than being written so that it reads back otherwise.
    if (!doc.Serialize(text))
        return FALSE;
    return quavio::WriteFileAtomically(fileName, text, 0644) ? TRUE : FALSE;
}
