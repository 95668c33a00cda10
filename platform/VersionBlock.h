// The VS_VERSIONINFO block of an executable, built at compile time from the version numbers.
// Layout (little-endian): WORD wLength, WORD wValueLength, WORD wType, the key "VS_VERSION_INFO"
// in UTF-16 with its terminator, padding to a multiple of 4, then VS_FIXEDFILEINFO (52 bytes).
// Included by the source that cmake/QuavioVersion.cmake generates for each program.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quavio {

constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;
constexpr std::size_t kFixedFileInfoSize = 52;
// 6 bytes of header and 32 of key, rounded up to a multiple of 4.
constexpr std::size_t kFixedFileInfoOffset = 40;
constexpr std::size_t kVersionBlockSize = kFixedFileInfoOffset + kFixedFileInfoSize;
constexpr const char kVersionSectionName[] = ".quavio_version";

constexpr std::array<unsigned char, kVersionBlockSize>
BuildVersionBlock(unsigned major, unsigned minor, unsigned patch, unsigned tweak) {
    std::array<unsigned char, kVersionBlockSize> b{};
    auto put16 = [&b](std::size_t at, std::uint32_t v) {
        b[at] = static_cast<unsigned char>(v & 0xFF);
        b[at + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
    };
    auto put32 = [&put16](std::size_t at, std::uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    put16(0, kVersionBlockSize);
    put16(2, kFixedFileInfoSize);
    put16(4, 0); // binary value
    const char key[] = "VS_VERSION_INFO";
    for (std::size_t i = 0; i < sizeof key; ++i)
        put16(6 + 2 * i, static_cast<unsigned char>(key[i]));
    const std::size_t f = kFixedFileInfoOffset;
    const std::uint32_t ms = ((major & 0xFFFF) << 16) | (minor & 0xFFFF);
    const std::uint32_t ls = ((patch & 0xFFFF) << 16) | (tweak & 0xFFFF);
    put32(f + 0, kFixedFileInfoSignature);
    put32(f + 4, 0x00010000); // structure version 1.0
    put32(f + 8, ms);         // file version
    put32(f + 12, ls);
    put32(f + 16, ms); // product version
    put32(f + 20, ls);
    put32(f + 24, 0x3F); // flags mask
    put32(f + 28, 0);    // flags
    put32(f + 32, 0);    // VOS_UNKNOWN: no Windows system
    put32(f + 36, 1);    // VFT_APP
    put32(f + 40, 0);    // subtype
    put32(f + 44, 0);    // date
    put32(f + 48, 0);
    return b;
}

} // namespace quavio
