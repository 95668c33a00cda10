// Version blocks read from an executable's ELF section, checked before any field is used.
#include "Version.h"

#include "VersionBlock.h"

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kElfHeaderSize = 64;
constexpr std::size_t kSectionHeaderSize = 64;
constexpr std::uint32_t kShtNobits = 8;
constexpr std::uint16_t kShnXindex = 0xFFFF;
// A version block's length is a 16-bit word.
constexpr std::uint64_t kMaxBlock = 0xFFFF;
// Section name tables of real programs are a few kilobytes.
constexpr std::uint64_t kMaxNameTable = 1u << 20;
constexpr std::uint64_t kMaxSections = 1u << 16;

class File {
public:
    explicit File(const char* path) {
        if (!path)
            return;
        m_fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        struct stat st {};
        if (m_fd >= 0 && ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode))
            m_size = static_cast<std::uint64_t>(st.st_size);
    }
    ~File() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Reads exactly length bytes at offset, when they lie inside the file.
    bool Read(std::uint64_t offset, std::uint64_t length, void* out) const {
        if (m_fd < 0 || offset > m_size || length > m_size - offset)
            return false;
        auto* p = static_cast<char*>(out);
        while (length > 0) {
            ssize_t n = ::pread(m_fd, p, length, static_cast<off_t>(offset));
            if (n <= 0)
                return false;
            p += n;
            offset += static_cast<std::uint64_t>(n);
            length -= static_cast<std::uint64_t>(n);
        }
        return true;
    }

    std::uint64_t Size() const { return m_size; }

private:
    int m_fd = -1;
    std::uint64_t m_size = 0;
};

std::uint64_t Le(const unsigned char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

struct Section {
    std::uint32_t name = 0;
    std::uint32_t type = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint32_t link = 0;
};

bool ReadSection(const File& f, std::uint64_t tableOffset, std::uint64_t entrySize,
                 std::uint64_t index, Section& s) {
    unsigned char h[kSectionHeaderSize];
    if (index > (UINT64_MAX - tableOffset) / entrySize)
        return false;
    if (!f.Read(tableOffset + index * entrySize, kSectionHeaderSize, h))
        return false;
    s.name = static_cast<std::uint32_t>(Le(h + 0, 4));
    s.type = static_cast<std::uint32_t>(Le(h + 4, 4));
    s.offset = Le(h + 24, 8);
    s.size = Le(h + 32, 8);
    s.link = static_cast<std::uint32_t>(Le(h + 40, 4));
    return true;
}

// A block is usable when its lengths agree with each other and with the space it has, and its
// root value is a whole VS_FIXEDFILEINFO with the right signature.
bool IsValidBlock(const unsigned char* b, std::size_t space) {
    if (space < quavio::kVersionBlockSize)
        return false;
    std::size_t length = static_cast<std::size_t>(Le(b, 2));
    std::size_t valueLength = static_cast<std::size_t>(Le(b + 2, 2));
    if (length < quavio::kVersionBlockSize || length > space ||
        valueLength != quavio::kFixedFileInfoSize || Le(b + 4, 2) != 0)
        return false;
    const char key[] = "VS_VERSION_INFO";
    for (std::size_t i = 0; i < sizeof key; ++i)
        if (Le(b + 6 + 2 * i, 2) != static_cast<unsigned char>(key[i]))
            return false;
    return Le(b + quavio::kFixedFileInfoOffset, 4) == quavio::kFixedFileInfoSignature;
}

// The version block of the ELF file, or an empty vector.
std::vector<unsigned char> LoadBlock(const char* path) {
    File f(path);
    unsigned char eh[kElfHeaderSize];
    if (!f.Read(0, kElfHeaderSize, eh))
        return {};
    if (std::memcmp(eh,
                    "\x7F"
                    "ELF",
                    4) != 0 ||
        eh[4] != 2 /* 64-bit */ || eh[5] != 1 /* little-endian */)
        return {};
    std::uint64_t shoff = Le(eh + 40, 8);
    std::uint64_t shentsize = Le(eh + 58, 2);
    std::uint64_t shnum = Le(eh + 60, 2);
    std::uint64_t shstrndx = Le(eh + 62, 2);
    if (shoff == 0 || shentsize < kSectionHeaderSize)
        return {};
    if (shnum == 0 || shstrndx == kShnXindex) {
        // Extended numbering: the real values are in section 0.
        Section zero;
        if (!ReadSection(f, shoff, shentsize, 0, zero))
            return {};
        if (shnum == 0)
            shnum = zero.size;
        if (shstrndx == kShnXindex)
            shstrndx = zero.link;
    }
    // The whole section table must lie inside the file.
    if (shnum == 0 || shnum > kMaxSections || shstrndx >= shnum || shoff > f.Size() ||
        shnum * shentsize > f.Size() - shoff)
        return {};
    Section names;
    if (!ReadSection(f, shoff, shentsize, shstrndx, names) || names.type == kShtNobits ||
        names.size == 0 || names.size > kMaxNameTable)
        return {};
    std::string table(static_cast<std::size_t>(names.size), '\0');
    if (!f.Read(names.offset, names.size, table.data()))
        return {};
    const std::string wanted = quavio::kVersionSectionName;
    for (std::uint64_t i = 0; i < shnum; ++i) {
        Section s;
        if (!ReadSection(f, shoff, shentsize, i, s))
            return {};
        // The name must end with its terminator inside the table.
        if (s.name >= table.size() ||
            table.compare(s.name, wanted.size() + 1, wanted.c_str(), wanted.size() + 1) != 0)
            continue;
        if (s.type == kShtNobits || s.size < quavio::kVersionBlockSize)
            return {};
        std::uint64_t size = s.size < kMaxBlock ? s.size : kMaxBlock;
        std::vector<unsigned char> block(static_cast<std::size_t>(size));
        if (!f.Read(s.offset, size, block.data()) || !IsValidBlock(block.data(), block.size()))
            return {};
        block.resize(static_cast<std::size_t>(Le(block.data(), 2)));
        return block;
    }
    return {};
}

} // namespace

DWORD GetFileVersionInfoSizeA(LPCSTR fileName, DWORD* handle) {
    if (handle)
        *handle = 0;
    return static_cast<DWORD>(LoadBlock(fileName).size());
}

BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD /*handle*/, DWORD len, void* data) {
    if (!data)
        return FALSE;
    std::vector<unsigned char> block = LoadBlock(fileName);
    if (block.empty() || len < block.size())
        return FALSE;
    std::memcpy(data, block.data(), block.size());
    return TRUE;
}

BOOL VerQueryValueA(const void* block, LPCSTR subBlock, void** buffer, UINT* len) {
    if (!block || !subBlock || !buffer || !len)
        return FALSE;
    const auto* b = static_cast<const unsigned char*>(block);
    if (std::strcmp(subBlock, "\\") != 0)
        return FALSE;
    // The block's own length is the only bound known here: check it before trusting it.
    if (!IsValidBlock(b, static_cast<std::size_t>(Le(b, 2))))
        return FALSE;
    *buffer = const_cast<unsigned char*>(b + quavio::kFixedFileInfoOffset);
    *len = quavio::kFixedFileInfoSize;
    return TRUE;
}
