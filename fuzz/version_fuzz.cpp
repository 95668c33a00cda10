// The version block reader on arbitrary files: a file either has no block or one whose size
// the two calls agree on and whose root record reads; the value lookup on arbitrary blocks.
#include "FuzzSupport.h"
#include "Version.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static quavio::fuzz::MemFile file;
    const char* path = file.Set(data, size);
    DWORD handle = 7;
    const DWORD n = GetFileVersionInfoSizeA(path, &handle);
    FUZZ_CHECK(handle == 0);
    if (n > 0) {
        // Exactly the size given, so that a write past it is a fault.
        std::vector<unsigned char> block(n);
        FUZZ_CHECK(GetFileVersionInfoA(path, 0, n, block.data()));
        FUZZ_CHECK(!GetFileVersionInfoA(path, 0, n - 1, block.data()));
        void* value = nullptr;
        UINT len = 0;
        FUZZ_CHECK(VerQueryValueA(block.data(), "\\", &value, &len));
        FUZZ_CHECK(len == sizeof(VS_FIXEDFILEINFO));
        const auto* at = static_cast<const unsigned char*>(value);
        FUZZ_CHECK(at >= block.data() && at + len <= block.data() + block.size());
    }
    // The input itself as a block (lookups only ever see blocks that GetFileVersionInfoA
    // filled, but they must stay inside whatever their length words say).
    if (size >= 2) {
        std::vector<unsigned char> copy(data, data + size);
        const std::size_t claimed = copy[0] | (copy[1] << 8);
        if (claimed <= size) {
            void* value = nullptr;
            UINT len = 0;
            if (VerQueryValueA(copy.data(), "\\", &value, &len)) {
                const auto* at = static_cast<const unsigned char*>(value);
                FUZZ_CHECK(at >= copy.data() && at + len <= copy.data() + claimed);
            }
        }
    }
    return 0;
}
