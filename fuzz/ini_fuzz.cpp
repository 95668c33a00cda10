// The INI reader on arbitrary text, and its write/read-back property: a value written with
// success reads back as written, by the reading rules (without surrounding blanks, and through
// the file functions without matching quotes), and every other value keeps reading as it did.
#include "FuzzSupport.h"
#include "Ini.h"
#include "IniDocument.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

namespace {

using quavio::CIniDocument;
using quavio::EqualsNoCase;

struct Name {
    std::string section, key;
};

// Section and key names that the text itself uses, so that the probes also hit stored values.
std::vector<Name> NamesIn(std::string_view text) {
    std::vector<Name> names;
    std::string section;
    while (!text.empty() && names.size() < 8) {
        const size_t end = text.find('\n');
        std::string_view line = quavio::TrimBlanks(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line = quavio::TrimBlanks(line.substr(0, line.size() - 1));
        // As C strings (the file functions' names end at a NUL), then without their surrounding
        // blanks, as a lookup takes a name: "x \0" is the key "x".
        auto name = [](std::string_view s) {
            return std::string(quavio::TrimBlanks(std::string(s).c_str()));
        };
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
            section = name(line.substr(1, line.size() - 2));
        else if (const size_t eq = line.find('='); eq != std::string_view::npos)
            names.push_back({section, name(line.substr(0, eq))});
    }
    return names;
}

std::string Unquoted(const std::string& v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// Whether two names reach the same value: blanks around a name do not count.
bool SameName(const Name& a, const Name& b) {
    using quavio::TrimBlanks;
    return EqualsNoCase(TrimBlanks(a.section), TrimBlanks(b.section)) &&
           EqualsNoCase(TrimBlanks(a.key), TrimBlanks(b.key));
}

// What a lookup gives through the file functions; nullopt-like flag for a missing key.
std::string Read(const std::string& path, const Name& n) {
    std::vector<char> buf(4096);
    GetPrivateProfileStringA(n.section.c_str(), n.key.c_str(), "\x01missing", buf.data(),
                             static_cast<DWORD>(buf.size()), path.c_str());
    return buf.data();
}

// The document on its own: a value set reads back after a write and a parse, others stay.
void CheckDocument(std::string_view text, const Name& target, const std::string& value,
                   const std::vector<Name>& probes) {
    CIniDocument doc;
    doc.Parse(text);
    std::vector<std::pair<bool, std::string>> before;
    for (const Name& p : probes) {
        std::string v;
        const bool found = doc.Find(p.section, p.key, v);
        before.emplace_back(found, v);
    }
    // Writing what was read changes nothing that can be read (a text its encoding cannot
    // carry is refused, and the file is then left as it was).
    std::string once;
    if (!doc.Serialize(once))
        return;
    CIniDocument again;
    again.Parse(once);
    std::string twice;
    FUZZ_CHECK(again.Serialize(twice) && twice == once);
    if (!CIniDocument::IsStorableSection(target.section) ||
        !CIniDocument::IsStorableKey(target.key) || !CIniDocument::IsStorableValue(value))
        return;
    doc.Set(target.section, target.key, value);
    std::string written;
    if (!doc.Serialize(written))
        return; // refused: nothing is written
    CIniDocument back;
    back.Parse(written);
    std::string got;
    FUZZ_CHECK(back.Find(target.section, target.key, got));
    FUZZ_CHECK(got == quavio::TrimBlanks(value));
    for (size_t i = 0; i < probes.size(); ++i) {
        if (SameName(probes[i], target))
            continue;
        std::string v;
        const bool found = back.Find(probes[i].section, probes[i].key, v);
        FUZZ_CHECK(found == before[i].first);
        FUZZ_CHECK(v == before[i].second);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    // C strings for the file functions: each ends at its first NUL.
    auto text0 = [&](size_t max) { return std::string(in.ConsumeRandomLengthString(max).c_str()); };
    Name target{text0(16), text0(16)};
    const std::string value = text0(24);
    const bool ownName = in.ConsumeBool();
    const std::string text = in.ConsumeRemainingBytesAsString();

    std::vector<Name> probes = NamesIn(text);
    if (ownName && !probes.empty())
        target = probes.front(); // replace a value the file has
    probes.push_back(target);
    CheckDocument(text, target, value, probes);

    // The same through the file functions.
    const std::string path = quavio::fuzz::PrivateFolder() + "/fuzz.ini";
    FUZZ_CHECK(quavio::fuzz::WriteBytes(path, text));
    std::vector<std::string> before;
    for (const Name& p : probes)
        before.push_back(Read(path, p));
    if (!WritePrivateProfileStringA(target.section.c_str(), target.key.c_str(), value.c_str(),
                                    path.c_str()))
        return 0;
    FUZZ_CHECK(Read(path, target) == Unquoted(std::string(quavio::TrimBlanks(value))));
    for (size_t i = 0; i < probes.size(); ++i)
        if (!SameName(probes[i], target))
            FUZZ_CHECK(Read(path, probes[i]) == before[i]);
    return 0;
}
