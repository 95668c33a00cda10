// The table writer: a buffered stream over the output writer's file.
#include "TextTableRW.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
constexpr std::size_t kStreamBuffer = std::size_t(1) << 20;
// Text at least this long (a block of formatted rows) goes to the file from the caller's
// memory, after what the stream holds, instead of through a copy in the stream's buffer.
constexpr std::size_t kDirectFrom = std::size_t(64) << 10;

// The stream's writes to a pipe (or the like) go through the output writer, which waits for
// room in slices that look at the stop: all of the bytes, or 0 when a write failed.
ssize_t WriteWaiting(void* out, const char* data, std::size_t size) {
    return static_cast<COutputFile*>(out)->Write(data, size) ? static_cast<ssize_t>(size) : 0;
}
} // namespace

CTextTableRW::~CTextTableRW() {
    // Closed here, while the stream buffer still exists (the base would close it later).
    Abandon();
}

void CTextTableRW::UseUnnamedTemporaries(bool use) {
    COutputFile::UseUnnamedTemporaries(use);
}

FILE* CTextTableRW::OpenWrite(const char* path) {
    Abandon();
    m_bDirectError = false;
    if (!m_out.Open(path))
        return nullptr;
    if (m_out.WaitsForRoom()) {
        // The writer's descriptor, which it closes itself when the table is placed.
        m_fp = fopencookie(&m_out, "w",
                           cookie_io_functions_t{nullptr, WriteWaiting, nullptr, nullptr});
        if (!m_fp) {
            m_out.Abandon(); // keeps errno
            return nullptr;
        }
    } else {
        // The stream has a descriptor of its own: the writer's stays open to place the file.
        const int fd = dup(m_out.Fd());
        m_fp = fd >= 0 ? fdopen(fd, "w") : nullptr;
        if (!m_fp) {
            const int err = errno;
            if (fd >= 0)
                close(fd);
            m_out.Abandon();
            errno = err;
            return nullptr;
        }
    }
    m_strPath = path;
    if (!m_buffer)
        m_buffer = std::make_unique<char[]>(kStreamBuffer);
    std::setvbuf(m_fp, m_buffer.get(), _IOFBF, kStreamBuffer);
    return m_fp;
}

void CTextTableRW::WriteString(const char* text) {
    if (m_fp && text)
        fputs_unlocked(text, m_fp);
}

void CTextTableRW::WriteText(const char* text, std::size_t length) {
    if (!m_fp || m_bDirectError)
        return;
    if (length < kDirectFrom) {
        fwrite_unlocked(text, 1, length, m_fp);
        return;
    }
    // The stream's descriptor and the writer's share one file offset (or are one cookie).
    if (fflush_unlocked(m_fp) == 0 && !m_out.Write(text, length))
        m_bDirectError = true;
}

bool CTextTableRW::HasError() const {
    return m_fp && (m_bDirectError || ferror_unlocked(m_fp));
}

bool CTextTableRW::CloseChecked() {
    return FinishUnplaced() && Place();
}

bool CTextTableRW::FinishUnplaced() {
    if (!m_fp)
        return false;
    FILE* fp = m_fp;
    m_fp = nullptr;
    m_strPath.clear();
    bool ok = !std::ferror(fp) && !m_bDirectError;
    ok = std::fclose(fp) == 0 && ok;
    if (!ok)
        m_out.Abandon(); // keeps errno
    return ok;
}

bool CTextTableRW::Place() {
    return m_out.Commit();
}

bool CTextTableRW::KeepLines(std::int64_t lines) {
    const int fd = m_out.Fd();
    char piece[1 << 16];
    off_t at = 0;
    while (lines > 0) {
        const ssize_t got = pread(fd, piece, sizeof piece, at);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return true; // fewer lines than that: nothing to cut
        const char* p = piece;
        const char* end = piece + got;
        while (lines > 0 && (p = static_cast<const char*>(std::memchr(p, '\n', end - p)))) {
            ++p;
            --lines;
        }
        if (lines == 0)
            return ftruncate(fd, at + (p - piece)) == 0;
        at += got;
    }
    return ftruncate(fd, 0) == 0;
}

void CTextTableRW::Abandon() {
    m_strPath.clear();
    if (m_fp) {
        std::fclose(m_fp);
        m_fp = nullptr;
    }
    m_out.Abandon();
}

void CTextTableRW::Close() {
    Abandon();
}
