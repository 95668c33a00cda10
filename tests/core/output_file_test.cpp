// The output writer: a special file (device, FIFO) behind a path is written in place and never
// replaced, a FIFO without a reader is waited for until the stop flag is set, and a failed write
// leaves the previous file as it was.
#include "OutputFile.h"

#include "../TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

using namespace quavio::test;
namespace fs = std::filesystem;

namespace {

fs::file_type TypeOf(const fs::path& p) {
    return fs::symlink_status(p).type();
}

// Reads the FIFO until its writer closes it.
std::string ReadFifo(const fs::path& fifo) {
    std::string got;
    const int fd = open(fifo.c_str(), O_RDONLY);
    char buf[4096];
    ssize_t n;
    while (fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0)
        got.append(buf, static_cast<std::size_t>(n));
    if (fd >= 0)
        close(fd);
    return got;
}

} // namespace

TEST(OutputFile, SpecialFilesBehindALinkAreWrittenInPlaceAndKept) {
    TempDir dir;
    const fs::path d = dir.path();
    const std::string null = DeviceNode(d, "null");
    ASSERT_EQ(mkfifo((d / "fifo").c_str(), 0600), 0);
    fs::create_symlink(null, d / "to-null");
    fs::create_symlink("fifo", d / "to-fifo");
    const struct {
        const char* link;
        fs::path node;
        fs::file_type type;
    } cases[] = {{"to-null", null, fs::file_type::character},
                 {"to-fifo", d / "fifo", fs::file_type::fifo}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        const fs::path link = d / c.link;
        std::string got;
        std::thread reader;
        if (c.type == fs::file_type::fifo)
            reader = std::thread([&] { got = ReadFifo(c.node); });
        COutputFile out;
        const bool ok = out.WriteWhole(link.c_str(), "table\n", 6);
        if (reader.joinable())
            reader.join();
        EXPECT_TRUE(ok) << std::strerror(errno);
        if (c.type == fs::file_type::fifo) {
            EXPECT_EQ(got, "table\n");
        }
        EXPECT_EQ(TypeOf(link), fs::file_type::symlink);
        EXPECT_EQ(TypeOf(c.node), c.type);

        // A settings file is only ever written through a temporary file: refused, all kept.
        COutputFile settings;
        settings.SetSettingsFile(true);
        errno = 0;
        EXPECT_FALSE(settings.WriteWhole(link.c_str(), "x=1\n", 4));
        EXPECT_EQ(errno, EINVAL);
        EXPECT_EQ(TypeOf(link), fs::file_type::symlink);
        EXPECT_EQ(TypeOf(c.node), c.type);
    }
    EXPECT_TRUE(ListFiles(d).empty());
}

TEST(OutputFile, TheStopFlagEndsTheWaitForAFifosReader) {
    TempDir dir;
    const fs::path fifo = dir.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<int> stop{0};
    COutputFile out;
    out.SetStopFlag(&stop);
    // No reader comes: the flag, set by another thread, ends the open.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop = 1;
    });
    errno = 0;
    EXPECT_FALSE(out.Open(fifo.c_str()));
    EXPECT_EQ(errno, EINTR);
    EXPECT_TRUE(out.WasStopped());
    stopper.join();
    EXPECT_EQ(TypeOf(fifo), fs::file_type::fifo);

    // A reader that comes later is waited for, and gets every byte.
    stop = 0;
    std::string got;
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        got = ReadFifo(fifo);
    });
    const bool ok = out.Open(fifo.c_str()) && out.Write("rows\n", 5) && out.Commit();
    reader.join();
    EXPECT_TRUE(ok);
    EXPECT_FALSE(out.WasStopped());
    EXPECT_EQ(got, "rows\n");
}

// A FIFO whose reader stops reading: the write waits for room until the stop flag is set and
// the stop test says so (a No waits on), then fails with EINTR, and so does every later write.
// The descriptor the path names (standard output's, shared with the shell) stays blocking.
TEST(OutputFile, AStopEndsAWriteThatWaitsForAPipesReader) {
    TempDir dir;
    const fs::path fifo = dir.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    IdleReader reader(fifo);
    ASSERT_TRUE(reader.IsOpen());
    const int shared = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(shared, 0);
    const std::string path = "/proc/self/fd/" + std::to_string(shared);
    std::atomic<int> stop{1};
    int asked = 0;
    COutputFile out;
    out.SetStopFlag(&stop);
    out.SetStopTest([&] { return ++asked > 1; });
    ASSERT_TRUE(out.Open(path.c_str()));
    EXPECT_TRUE(out.WaitsForRoom());
    const std::string rows(64 << 10, 'x');
    bool written = true, stopped = false, later = true;
    int error = 0;
    {
        HangGuard guard([&] { reader.Drain(); });
        errno = 0;
        written = out.Write(rows.data(), rows.size());
        error = errno;
        stopped = out.WasStopped();
        later = out.Write("x", 1);
        guard.Disarm();
        EXPECT_FALSE(guard.Fired()) << "the write waited on after the stop";
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(error, EINTR);
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(later) << "a stopped file takes no more bytes";
    EXPECT_EQ(asked, 2) << "asked at each look while the pipe is full, until it says stop";
    out.Abandon();
    EXPECT_EQ(fcntl(shared, F_GETFL) & O_NONBLOCK, 0);
    close(shared);
    EXPECT_EQ(TypeOf(fifo), fs::file_type::fifo);

    // A regular file's writes are plain writes: the flag is not looked at.
    COutputFile file;
    file.SetStopFlag(&stop);
    const fs::path table = dir.path() / "t.d";
    ASSERT_TRUE(file.Open(table.c_str()));
    EXPECT_FALSE(file.WaitsForRoom());
    EXPECT_TRUE(file.Write(rows.data(), rows.size()) && file.Commit());
    EXPECT_EQ(fs::file_size(table), rows.size());
}

TEST(OutputFile, AFailedWriteLeavesThePreviousFile) {
    TempDir dir;
    FullDisk disk(dir.path() / "disk");
    const std::string full = DeviceNode(dir.path(), "full");
    fs::create_symlink(full, dir.path() / "to-full");
    // Written directly: the device's failure is the writer's, and the link and node stay.
    COutputFile device;
    errno = 0;
    EXPECT_FALSE(device.WriteWhole((dir.path() / "to-full").c_str(), "x\n", 2));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(TypeOf(dir.path() / "to-full"), fs::file_type::symlink);
    EXPECT_EQ(TypeOf(full), fs::file_type::character);

    if (!disk.Mounted())
        GTEST_SKIP() << "a full disk needs root and a tmpfs mount";
    const fs::path old = disk.path() / "table.d";
    WriteFile(old, "old\n");
    disk.Fill();
    const std::string rows(65536, 'n');
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed);
        COutputFile::UseUnnamedTemporaries(unnamed);
        for (bool settings : {false, true}) {
            COutputFile out;
            out.SetSettingsFile(settings);
            errno = 0;
            EXPECT_FALSE(out.WriteWhole(old.c_str(), rows.data(), rows.size()));
            EXPECT_EQ(errno, ENOSPC);
            EXPECT_EQ(ReadFile(old), "old\n");
            auto files = ListFiles(disk.path());
            std::sort(files.begin(), files.end());
            EXPECT_EQ(files, (std::vector<std::string>{".filler", "table.d"}));
        }
    }
    COutputFile::UseUnnamedTemporaries(true);
}
