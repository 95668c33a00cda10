// The version block of an executable, read as the version functions read it.
#include "Version.h"
#include "VersionBlock.h"

#include "../TestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>

using quavio::test::ReadFile;
using quavio::test::TempDir;
using quavio::test::WriteFile;
namespace fs = std::filesystem;

namespace {

// Asks for the size first, then reads exactly that many bytes. An empty vector means that the file
// has no block, which the tests below rely on. The handle starts at 1 so that finding 0 proves the
// call wrote it.
std::vector<unsigned char> Block(const std::string& path) {
    DWORD handle = 1;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    EXPECT_EQ(handle, 0u);
    std::vector<unsigned char> block(size);
    if (size > 0) {
        EXPECT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));
    }
    return block;
}

// The expected block written out byte by byte from the VS_VERSIONINFO layout.
std::vector<unsigned char> ReferenceBlock(unsigned ms, unsigned ls) {
    // Three 16-bit fields: total length 92, value length 52 and type 0 for binary. The key's 15
    // characters take 30 bytes after these 6, and 4 more reach offset 40; 40 + 52 = 92.
    std::vector<unsigned char> b = {92, 0, 52, 0, 0, 0};
    for (char c : std::string("VS_VERSION_INFO")) {
        b.push_back(static_cast<unsigned char>(c));
        b.push_back(0);
    }
    b.insert(b.end(), {0, 0, 0, 0}); // terminator and padding to offset 40
    // Lowest byte first, so 0xFEEF04BD is stored as BD 04 EF FE.
    auto dword = [&b](unsigned v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    // Thirteen values of four bytes make up the 52-byte record. The pair ms, ls appears twice,
    // once as the file version and once as the product version.
    for (unsigned v : {0xFEEF04BDu, 0x10000u, ms, ls, ms, ls, 0x3Fu, 0u, 0u, 1u, 0u, 0u, 0u})
        dword(v);
    return b;
}

TEST(VersionBlock, ProgramBuiltWithTheProjectVersionCarriesIt) {
    std::vector<unsigned char> block = Block(QUAVIO_VERSION_PROBE);
    EXPECT_EQ(block, ReferenceBlock(0x00010001, 0x00020000)); // 1.1.2.0
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    VS_FIXEDFILEINFO info;
    std::memcpy(&info, value, sizeof info);
    EXPECT_EQ(info.dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(info.dwFileVersionMS, 0x00010001u);
    EXPECT_EQ(info.dwFileVersionLS, 0x00020000u);
    EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo", &value, &length));
    // Each 32-bit half packs two 16-bit numbers, so 0x00020000 and 0x00030001 read as 2.0.3.1.
    EXPECT_EQ(Block(QUAVIO_VERSION_PROBE_2031), ReferenceBlock(0x00020000, 0x00030001));
}

TEST(VersionBlock, ProgramWithoutBlockAndOtherFilesHaveNone) {
    TempDir dir;
    WriteFile(dir.path() / "text", "just text\n");
    WriteFile(dir.path() / "empty", "");
    // The literal is split because a hex escape takes every hex digit that follows: joined, the E
    // of ELF would become part of \x7F.
    WriteFile(dir.path() / "elf-magic-only", "\x7F"
                                             "ELF");
    // Opening a FIFO for reading normally blocks until a writer comes, so a reader that opened it
    // that way would hang here instead of returning 0.
    ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
    for (std::string path :
         {std::string(QUAVIO_VERSION_NONE), (dir.path() / "text").string(),
          (dir.path() / "empty").string(), (dir.path() / "elf-magic-only").string(),
          (dir.path() / "fifo").string(), dir.str(), std::string("/dev/null"),
          (dir.path() / "missing").string(), std::string()}) {
        DWORD handle = 0;
        EXPECT_EQ(GetFileVersionInfoSizeA(path.c_str(), &handle), 0u) << path;
        // Larger than the 92-byte block, so the refusal cannot be due to the buffer size.
        unsigned char buf[128];
        EXPECT_FALSE(GetFileVersionInfoA(path.c_str(), 0, sizeof buf, buf)) << path;
    }
    EXPECT_EQ(GetFileVersionInfoSizeA(nullptr, nullptr), 0u);
}

TEST(VersionBlock, BufferSmallerThanTheBlockIsRefused) {
    // One byte short of the 92-byte block; the second call gives the full size but no buffer.
    std::vector<unsigned char> buf(91);
    EXPECT_FALSE(GetFileVersionInfoA(QUAVIO_VERSION_PROBE, 0, 91, buf.data()));
    EXPECT_FALSE(GetFileVersionInfoA(QUAVIO_VERSION_PROBE, 0, 92, nullptr));
}

TEST(VersionBlock, InconsistentBlocksAreNotQueried) {
    auto good = quavio::BuildVersionBlock(1, 2, 3, 4);
    struct Damage {
        const char* what;
        size_t at;
        unsigned char byte;
    };
    // Each case changes one byte of a good block: the length drops from 92 to 60, less than the 40
    // + 52 it must cover; the value length goes from 52 to 40; the type from 0 to 1. Offset 8 is
    // the key's second character, since the key starts at 6, and offset 40 is the signature's
    // lowest byte.
    for (Damage d :
         {Damage{"length under the record", 0, 60}, Damage{"value length", 2, 40},
          Damage{"text type", 4, 1}, Damage{"key", 8, 'X'}, Damage{"signature", 40, 0}}) {
        auto block = good;
        block[d.at] = d.byte;
        void* value = nullptr;
        UINT length = 0;
        EXPECT_FALSE(VerQueryValueA(block.data(), "\\", &value, &length)) << d.what;
    }
}

// A minimal 64-bit ELF file: header, name table, version section, three section headers.
struct ElfImage {
    std::vector<unsigned char> bytes;
    size_t shoff = 0;
    size_t versionOffset = 0;
};

// Stores the low n bytes of v at offset at, lowest first. The range from at to at + n must lie
// inside b, and n is at most 8, the width of v.
void Put(std::vector<unsigned char>& b, size_t at, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}

// Lays out the header at 0, the names at 64, the version block at 96 and then the section headers.
// The 27 name bytes end at 91, before the block; with a 92-byte block the headers start at 192 and
// the image is 384 bytes long.
ElfImage MakeElf() {
    ElfImage img;
    // The explicit length keeps the embedded zero bytes, at which the string would otherwise end.
    // The names start at offsets 1 and 11, the numbers passed to section below.
    const std::string names = std::string("\0.shstrtab\0.quavio_version\0", 27);
    const size_t namesAt = 64;
    img.versionOffset = 96;
    img.shoff = img.versionOffset + quavio::kVersionBlockSize + 4;
    auto& b = img.bytes;
    // The zero fill also supplies section header 0, which ELF reserves as the null entry.
    b.assign(img.shoff + 3 * 64, 0);
    std::memcpy(b.data(),
                "\x7F"
                "ELF",
                4);
    // Marks the file as 64-bit, little-endian and ELF version 1.
    b[4] = 2;
    b[5] = 1;
    b[6] = 1;
    Put(b, 16, 2, 2);  // ET_EXEC
    Put(b, 18, 62, 2); // x86-64
    // Header fields: the section table's offset at 40, the header size at 52, the size of a table
    // entry at 58, the entry count at 60 and the index of the name table's section at 62.
    Put(b, 40, img.shoff, 8);
    Put(b, 52, 64, 2);
    Put(b, 58, 64, 2);
    Put(b, 60, 3, 2);
    Put(b, 62, 1, 2);
    std::memcpy(b.data() + namesAt, names.data(), names.size());
    auto block = quavio::BuildVersionBlock(2, 0, 3, 1);
    std::memcpy(b.data() + img.versionOffset, block.data(), block.size());
    // Fills the fields of a 64-byte section header that are needed here: name at 0, type at 4,
    // file offset at 24 and size at 32. The rest stays zero.
    auto section = [&](int i, unsigned name, unsigned type, size_t offset, size_t size) {
        size_t h = img.shoff + 64 * static_cast<size_t>(i);
        Put(b, h, name, 4);
        Put(b, h + 4, type, 4);
        Put(b, h + 24, offset, 8);
        Put(b, h + 32, size, 8);
    };
    // Type 3 is a string table and type 1 is program data with bytes in the file.
    section(1, 1, 3, namesAt, names.size());
    section(2, 11, 1, img.versionOffset, quavio::kVersionBlockSize);
    return img;
}

// Writes the image to a file and reads its block through the public calls. The same path is used
// each time, so one dir serves a whole loop.
std::vector<unsigned char> ReadBack(const TempDir& dir, const std::vector<unsigned char>& bytes) {
    fs::path p = dir.path() / "image";
    WriteFile(p, std::string(bytes.begin(), bytes.end()));
    return Block(p.string());
}

TEST(VersionBlock, SyntheticElfAndLyingFields) {
    TempDir dir;
    const ElfImage img = MakeElf();
    const auto good = quavio::BuildVersionBlock(2, 0, 3, 1);
    const std::vector<unsigned char> expected(good.begin(), good.end());
    // Fatal, because the empty results below prove something only if the undamaged image yields
    // its block.
    ASSERT_EQ(ReadBack(dir, img.bytes), expected);

    const size_t v = img.shoff + 2 * 64; // the version section's header
    const size_t n = img.shoff + 64;     // the name table's header
    struct Lie {
        const char* what;
        size_t at;
        std::uint64_t value;
        int width;
    };
    // The wrapping values pass a plain sum check: an offset of 2^64 - 11 plus 92 bytes overflows
    // to 81, which looks inside the file. Type 8 marks a section that takes no space in the file,
    // and 1u << 20 is far past the 384-byte image.
    const Lie lies[] = {
        {"32-bit class", 4, 1, 1},
        {"big-endian", 5, 2, 1},
        {"section table past the end", 40, 1u << 20, 8},
        {"section table offset wraps", 40, ~0ull - 8, 8},
        {"no section table", 40, 0, 8},
        {"entry size too small", 58, 32, 2},
        {"entry size huge", 58, 0xFFFF, 2},
        {"too many sections", 60, 0xFFFE, 2},
        {"names index out of range", 62, 7, 2},
        {"names past the end", n + 24, 1u << 20, 8},
        {"names size huge", n + 32, ~0ull, 8},
        {"names size wraps", n + 32, ~0ull - 30, 8},
        {"name offset past the table", v, 5000, 4},
        {"section past the end", v + 24, 1u << 20, 8},
        {"section offset wraps", v + 24, ~0ull - 10, 8},
        {"section size huge", v + 32, ~0ull, 8},
        {"section size short", v + 32, 60, 8},
        {"section without bits", v + 4, 8, 4},
        {"block longer than section", img.versionOffset, 200, 2},
        {"block length under record", img.versionOffset, 50, 2},
        {"wrong signature", img.versionOffset + 40, 0x12345678, 4},
    };
    for (const Lie& lie : lies) {
        // A fresh copy for each case, so a single false field is what causes the refusal.
        auto bytes = img.bytes;
        Put(bytes, lie.at, lie.value, lie.width);
        EXPECT_TRUE(ReadBack(dir, bytes).empty()) << lie.what;
    }
    // A name that runs to the end of the table without its terminator.
    auto bytes = img.bytes;
    Put(bytes, n + 32, 26, 8); // cut the table's last byte (the terminator)
    EXPECT_TRUE(ReadBack(dir, bytes).empty());
}

TEST(VersionBlock, TruncatedAndCorruptedFilesAreSafe) {
    TempDir dir;
    const std::string probe = ReadFile(QUAVIO_VERSION_PROBE);
    const std::vector<unsigned char> full = Block(QUAVIO_VERSION_PROBE);
    ASSERT_FALSE(full.empty());
    // Cut at many lengths: either the whole block or none.
    for (size_t len = 0; len < probe.size(); len += 1 + len / 16) {
        // The step is 1 + len / 16, so lengths up to 16 are tried one by one and the gaps then
        // grow: at 160 the next cut is 11 bytes longer.
        std::vector<unsigned char> cut(probe.begin(), probe.begin() + static_cast<long>(len));
        auto got = ReadBack(dir, cut);
        EXPECT_TRUE(got.empty() || got == full) << len;
    }
    // Random bytes overwritten in the synthetic image (run under the address sanitizer too).
    std::mt19937 rng(12345);
    const ElfImage img = MakeElf();
    for (int i = 0; i < 1500; ++i) {
        auto bytes = img.bytes;
        // One to four writes per image. A write may hit the same place twice or store the value
        // already there, so an intact block is a valid outcome too.
        int flips = 1 + static_cast<int>(rng() % 4);
        for (int f = 0; f < flips; ++f)
            bytes[rng() % bytes.size()] = static_cast<unsigned char>(rng());
        auto got = ReadBack(dir, bytes);
        // Damage may leave no block, but one that is returned must be consistent enough for the
        // root query to accept it.
        if (!got.empty()) {
            void* value = nullptr;
            UINT length = 0;
            EXPECT_TRUE(VerQueryValueA(got.data(), "\\", &value, &length));
        }
    }
}

} // namespace
