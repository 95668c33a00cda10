// Stopping the reader: an endless input, a FIFO without a writer and a long file end at a stop
// set from another thread; a stop flag left at 0 changes nothing.
#include "TextReadDblData.h"

#include "../TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace quavio::test;
namespace fs = std::filesystem;

namespace {

// Sets the flag to 1 from another thread a little later, while the reader is at work.
class LaterStop {
public:
    explicit LaterStop(std::atomic<int>& flag)
        : m_thread([&flag] {
              std::this_thread::sleep_for(std::chrono::milliseconds(100));
              flag = 1;
          }) {}
    ~LaterStop() { m_thread.join(); }

private:
    std::thread m_thread;
};

// Ten values a line over more lines than the reader keeps values of, so that reading a column
// reads the file again.
std::string WideTable(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += std::to_string(i) + " 2 3 4 5 6 7 8 9 10\n";
    return text;
}

struct Outcome {
    int rcLines = -7, lines = -7, rcColumns = -7, columns = -7, rcRead = -7;
    std::vector<double> values;
    bool operator==(const Outcome&) const = default;
};

Outcome ReadAll(const std::string& path, int column, const std::atomic<int>* stop) {
    Outcome o;
    CTextReadDblData r;
    r.SetStopFlag(stop);
    if (!r.OpenRead(path.c_str()))
        return o;
    o.rcLines = r.CountLines(&o.lines);
    o.rcColumns = r.CountColumns(&o.columns);
    o.values.assign(static_cast<std::size_t>(std::max(o.lines, 0)), -1.0);
    o.rcRead = r.ReadColumn(o.values.data(), column, o.lines);
    EXPECT_FALSE(r.WasStopped());
    return o;
}

} // namespace

TEST(StopRead, EndlessInputEndsAtAStop) {
    CTextReadDblData r;
    std::atomic<int> stop{0};
    r.SetStopFlag(&stop);
    ASSERT_NE(r.OpenRead("/dev/zero"), nullptr);
    int lines = -1;
    {
        LaterStop later(stop);
        EXPECT_EQ(r.CountLines(&lines), 0);
    }
    EXPECT_TRUE(r.WasStopped());
    EXPECT_EQ(lines, 0);
    // A stop set before the call ends it at the first block.
    stop = 0;
    ASSERT_NE(r.OpenRead("/dev/zero"), nullptr);
    EXPECT_FALSE(r.WasStopped());
    stop = 1;
    EXPECT_EQ(r.CountLines(&lines), 0);
    EXPECT_TRUE(r.WasStopped());
}

TEST(StopRead, FifoWithoutWriterEndsAtAStop) {
    TempDir dir;
    const fs::path fifo = dir.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    CTextReadDblData r;
    std::atomic<int> stop{0};
    r.SetStopFlag(&stop);
    {
        LaterStop later(stop);
        EXPECT_EQ(r.OpenRead(fifo.c_str()), nullptr);
    }
    EXPECT_TRUE(r.WasStopped());
    EXPECT_EQ(r.GetFile(), nullptr);

    // A writer that comes lets the open end as before, not stopped.
    stop = 0;
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const int fd = open(fifo.c_str(), O_WRONLY);
        if (fd >= 0) {
            (void)!write(fd, "1\n2\n", 4);
            close(fd);
        }
    });
    FILE* fp = r.OpenRead(fifo.c_str());
    writer.join();
    EXPECT_NE(fp, nullptr);
    EXPECT_FALSE(r.WasStopped());
    // The stream is blocking again, as one opened with fopen.
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(fcntl(fileno(fp), F_GETFL) & O_NONBLOCK, 0);
}

TEST(StopRead, EachCallThatReadsEndsAtAStop) {
    TempDir dir;
    const fs::path path = dir.path() / "wide.txt";
    WriteFile(path, WideTable(40000));
    std::atomic<int> stop{0};
    CTextReadDblData r;
    r.SetStopFlag(&stop);
    ASSERT_NE(r.OpenRead(path.c_str()), nullptr);
    int lines = 0, columns = 0;
    ASSERT_EQ(r.CountLines(&lines), 1);
    ASSERT_EQ(r.CountColumns(&columns), 1);
    ASSERT_EQ(columns, 10);
    stop = 1;
    std::vector<double> out(static_cast<std::size_t>(lines));
    EXPECT_EQ(r.ReadColumn(out.data(), 1, lines), 0);
    EXPECT_TRUE(r.WasStopped());

    // Rows appended since the lines were counted are not read: the column count stands. The
    // file's times changed, so the part counted is read again to be sure of it, and a stop
    // ends that reading too.
    for (int stopIt : {1, 0}) {
        stop = 0;
        ASSERT_NE(r.OpenRead(path.c_str()), nullptr);
        ASSERT_EQ(r.CountLines(&lines), 1);
        WriteFile(path, WideTable(40001));
        stop = stopIt;
        columns = -1;
        EXPECT_EQ(r.CountColumns(&columns), 1 - stopIt);
        EXPECT_EQ(columns, stopIt ? 0 : 10);
        EXPECT_EQ(r.WasStopped(), stopIt == 1);
        EXPECT_FALSE(r.WasChanged());
    }
    stop = 1;
    // The column count of a file whose lines were not counted since it was opened reads it.
    ASSERT_NE(r.OpenRead(path.c_str()), nullptr);
    columns = -1;
    EXPECT_EQ(r.CountColumns(&columns), 0);
    EXPECT_EQ(columns, 0);
    EXPECT_TRUE(r.WasStopped());
    // A call without a stop clears the report.
    stop = 0;
    EXPECT_EQ(r.CountColumns(&columns), 1);
    EXPECT_FALSE(r.WasStopped());
}

// A FIFO whose writer keeps it open without writing: the line count waits for data until the
// stop ends it.
TEST(StopRead, FifoWaitingForDataEndsAtAStop) {
    TempDir dir;
    const fs::path fifo = dir.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<int> stop{0};
    std::thread writer([&] {
        const int fd = open(fifo.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        (void)!write(fd, "1 2\n", 4);
        while (stop == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        close(fd);
    });
    CTextReadDblData r;
    r.SetStopFlag(&stop);
    const bool opened = r.OpenRead(fifo.c_str()) != nullptr;
    int lines = -1;
    {
        LaterStop later(stop);
        if (opened) {
            EXPECT_EQ(r.CountLines(&lines), 0);
        }
    }
    writer.join();
    ASSERT_TRUE(opened);
    EXPECT_TRUE(r.WasStopped());
    EXPECT_EQ(lines, 0);
}

TEST(StopRead, FlagAtZeroChangesNothing) {
    TempDir dir;
    const std::vector<std::pair<std::string, std::string>> files = {
        {"wide.txt", WideTable(40000)},
        {"small.txt", "1 2\n3 4\n5 6\n"},
        {"failure.txt", "1 2\n3 x\n5 6\n7 8\n"},
        {"no-newline.txt", "1 2 3"},
        {"empty.txt", ""},
    };
    std::atomic<int> stop{0};
    for (const auto& [name, text] : files) {
        SCOPED_TRACE(name);
        const fs::path path = dir.path() / name;
        WriteFile(path, text);
        for (int column : {1, 2, 10}) {
            SCOPED_TRACE(column);
            const Outcome plain = ReadAll(path, column, nullptr);
            EXPECT_EQ(ReadAll(path, column, &stop), plain);
        }
    }
}
