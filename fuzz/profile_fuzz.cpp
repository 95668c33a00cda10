// The settings store on an arbitrary settings file: reads give a stored value or the default,
// a value written with success reads back, and every value that read as stored before the
// write still reads so afterwards.
#include "FuzzSupport.h"
#include "Profile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* kSections[] = {"Settings", "settings", "FFT", "", "a b"};
constexpr const char* kEntries[] = {"Hz", "hz", "ZIKO_output2", "x", "=", "a b", ""};

// The stored value, or nullopt-like false when the reads fall back to the default.
bool Stored(CProfileStore& store, const char* section, const char* entry, int* value) {
    const int a = store.GetInt(section, entry, 17);
    const int b = store.GetInt(section, entry, -23);
    *value = a;
    return a == b;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("XDG_CONFIG_HOME", quavio::fuzz::PrivateFolder().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const char* section = kSections[in.ConsumeIntegralInRange<size_t>(0, std::size(kSections) - 1)];
    const char* entry = kEntries[in.ConsumeIntegralInRange<size_t>(0, std::size(kEntries) - 1)];
    const int value = in.ConsumeIntegral<int>();
    const std::string text = in.ConsumeRemainingBytesAsString();

    CProfileStore store;
    store.SetKey("fuzz", "quavio");
    FUZZ_CHECK(!store.GetFilePath().empty());
    std::filesystem::create_directories(std::filesystem::path(store.GetFilePath()).parent_path());
    FUZZ_CHECK(quavio::fuzz::WriteBytes(store.GetFilePath(), text));

    struct Probe {
        const char* section;
        const char* entry;
        bool stored;
        int value;
    };
    std::vector<Probe> probes;
    for (const char* s : kSections)
        for (const char* e : kEntries) {
            Probe p{s, e, false, 0};
            p.stored = Stored(store, s, e, &p.value);
            probes.push_back(p);
        }
    if (!store.WriteInt(section, entry, value))
        return 0;
    int got = 0;
    FUZZ_CHECK(Stored(store, section, entry, &got) && got == value);
    for (const Probe& p : probes) {
        if (!p.stored || (strcasecmp(p.section, section) == 0 && strcasecmp(p.entry, entry) == 0))
            continue;
        FUZZ_CHECK(Stored(store, p.section, p.entry, &got) && got == p.value);
    }
    return 0;
}
