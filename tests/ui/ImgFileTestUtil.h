// Shared helpers of the image file tests: a temporary folder, raw little-endian file bytes,
// the output of a command.
#pragma once

#include <gtest/gtest.h>

#include "../TestSupport.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Gives the image file tests a scratch folder, whole-file reads and writes, and a way to build and
// inspect binary data: bytes composed with ByteWriter go to disk through WriteBytes, and U16 and
// U32 pick fields out of what ReadBytes returns. In the fixture, dir is initialised from tmp, so
// tmp must stay declared first.
class TempDirTest : public ::testing::Test {
protected:
    quavio::test::TempDir tmp;
    const std::filesystem::path dir = tmp.path();
    std::string Path(const std::string& name) const { return (dir / name).string(); }
};

using quavio::test::RunCapture;

// A file that cannot be opened gives an empty vector, just as an empty file does.
inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Throws std::out_of_range if fewer than four bytes remain. The top byte is widened before its
// shift because it would otherwise promote to signed int, which 128 << 24 overflows.
inline std::uint32_t U32(const std::vector<std::uint8_t>& b, size_t at) {
    return b.at(at) | (b.at(at + 1) << 8) | (b.at(at + 2) << 16) |
           (static_cast<std::uint32_t>(b.at(at + 3)) << 24);
}
inline std::uint16_t U16(const std::vector<std::uint8_t>& b, size_t at) {
    return static_cast<std::uint16_t>(b.at(at) | (b.at(at + 1) << 8));
}

// Appends little-endian values, for building files by hand.
struct ByteWriter {
    std::vector<std::uint8_t> bytes;
    ByteWriter& u8(std::uint32_t v) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    // Low byte first: 0x1234 is stored as 34 12.
    ByteWriter& u16(std::uint32_t v) { return u8(v).u8(v >> 8); }
    ByteWriter& u32(std::uint32_t v) { return u16(v).u16(v >> 16); }
};

// The 54 header bytes of a BMP file, written field by field.
inline ByteWriter BmpHead(std::int32_t w, std::int32_t h, int bits, int planes = 1,
                          std::uint32_t offBits = 54, std::uint32_t fileSize = 0) {
    ByteWriter b;
    // These 14 bytes and the 40 below make up the default offBits of 54.
    b.u8('B').u8('M').u32(fileSize).u16(0).u16(0).u32(offBits);
    // The casts keep the two's complement bits, so a height of -2 becomes FE FF FF FF.
    b.u32(40).u32(static_cast<std::uint32_t>(w)).u32(static_cast<std::uint32_t>(h));
    b.u16(static_cast<std::uint32_t>(planes)).u16(static_cast<std::uint32_t>(bits));
    b.u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
    return b;
}
