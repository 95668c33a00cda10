// The run's data reader under both rules against the strict reader: every file that reader
// reads gives its counts and values bit for bit under both; any other file read by the auto
// rules gives counts and values that hold together, and its messages can be made.
#include "AutoReadDblData.h"
#include "FuzzSupport.h"
#include "TextReadDblData.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Read {
    int rcLines = -1, lines = -1, rcColumns = -1, columns = -1, rcRead = -1;
    std::vector<double> values;
};

template <class R> Read ReadAll(R& r, const char* path, int column, int count) {
    Read out;
    FUZZ_CHECK(r.OpenRead(path));
    out.rcLines = r.CountLines(&out.lines);
    if (out.rcLines && out.lines > 0) {
        out.rcColumns = r.CountColumns(&out.columns);
        if (out.rcColumns && out.columns > 0) {
            out.values.assign(static_cast<std::size_t>(count) + 1, -7.25);
            out.rcRead = r.ReadColumn(out.values.data(), column, count);
        }
    }
    r.Close();
    return out;
}

bool Same(const Read& a, const Read& b) {
    return a.rcLines == b.rcLines && a.lines == b.lines && a.rcColumns == b.rcColumns &&
           a.columns == b.columns && a.rcRead == b.rcRead && a.values.size() == b.values.size() &&
           (a.values.empty() ||
            std::memcmp(a.values.data(), b.values.data(), a.values.size() * sizeof(double)) == 0);
}

void MakeMessages(const CInputNotes& n) {
    const CInputMessage m = RefusalMessage(n, "--input auto reads it");
    FUZZ_CHECK(!n.bRefused || !m.text.empty());
    for (const CInputMessage& w : InputWarnings(n))
        FUZZ_CHECK(!PlacedText("f", w).empty());
    (void)AutoRulesSummary(n);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static quavio::fuzz::MemFile file;
    FuzzedDataProvider in(data, size);
    const int column = in.ConsumeIntegralInRange(0, 5);
    const int count = in.ConsumeIntegralInRange(1, 3000);
    const bool byName = in.ConsumeBool();
    const std::vector<std::uint8_t> text = in.ConsumeRemainingBytes<std::uint8_t>();
    const char* path = file.Set(text.data(), text.size());

    CTextReadDblData plain;
    CAutoReadDblData strict, autoRules;
    autoRules.SetInputMode(InputMode::Auto);
    const Read expected = ReadAll(plain, path, column, count);
    FUZZ_CHECK(Same(ReadAll(strict, path, column, count), expected));
    MakeMessages(strict.Notes());
    const Read got = ReadAll(autoRules, path, column, count);
    MakeMessages(autoRules.Notes());
    const CInputNotes& n = autoRules.Notes();
    if (expected.rcLines == 1 && expected.rcColumns == 1 && expected.columns > 0) {
        FUZZ_CHECK(Same(got, expected));
        FUZZ_CHECK(!n.bAutoRules);
    } else if (got.rcLines == 1) {
        // Read by the auto rules: data lines no more than line ends, every stored value from
        // the column asked, the rest untouched.
        FUZZ_CHECK(n.bAutoRules && !n.bRefused);
        const long ends = std::count(text.begin(), text.end(), '\n');
        FUZZ_CHECK(got.lines >= 1 && got.lines <= ends);
        FUZZ_CHECK(got.rcColumns == 1 && got.columns == n.shape.nColumns && got.columns >= 1);
        FUZZ_CHECK(got.rcRead == 1);
        const std::size_t stored =
            column >= 1 && column <= got.columns ? std::min(count, got.lines) : 0;
        for (std::size_t i = stored; i < got.values.size(); ++i)
            FUZZ_CHECK(got.values[i] == -7.25);
        // A column chosen by its name reads as the same column chosen by its number.
        if (byName && column >= 1 && column <= static_cast<int>(n.shape.names.size())) {
            const std::string name = n.shape.names[static_cast<std::size_t>(column - 1)];
            CAutoReadDblData named;
            named.SetInputMode(InputMode::Auto, name);
            const Read viaName = ReadAll(named, path, 1, count);
            const auto first = std::find(n.shape.names.begin(), n.shape.names.end(), name);
            if (first - n.shape.names.begin() == column - 1)
                FUZZ_CHECK(Same(viaName, got));
        }
    } else {
        FUZZ_CHECK(n.bRefused || autoRules.WasStopped());
    }
    return 0;
}
