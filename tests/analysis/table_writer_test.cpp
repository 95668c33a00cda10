// The table writer: a table takes its name only when complete, so a failed, abandoned, killed or
// concurrent run never leaves a partial or mixed file; pipes, devices and standard output are
// written directly.
#include "TextTableRW.h"

#include "../TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace quavio::test;
namespace fs = std::filesystem;

namespace {

std::string Rows(char c, std::size_t rows) {
    std::string line(40, c);
    line.back() = '\n';
    std::string text;
    text.reserve(line.size() * rows);
    for (std::size_t i = 0; i < rows; ++i)
        text += line;
    return text;
}

mode_t ModeOf(const fs::path& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Writes text as the run does, in rows, stopping at the first failed write.
bool WriteTable(CTextTableRW& w, const std::string& text) {
    for (std::size_t at = 0; at < text.size(); at += 41) {
        w.WriteText(text.data() + at, std::min<std::size_t>(41, text.size() - at));
        if (w.HasError())
            break;
    }
    return w.CloseChecked();
}

// Rows and blocks of rows as the threaded table writes them: short texts go through the stream's
// buffer, blocks past it from their own memory. The text written, or "" at the first failure.
std::string WriteMixed(CTextTableRW& w) {
    std::string all;
    for (const std::string& t : {Rows('a', 3), Rows('b', 5000), Rows('c', 2), Rows('d', 4000),
                                 Rows('e', 1)}) {
        w.WriteText(t.data(), t.size());
        if (w.HasError())
            return "";
        all += t;
    }
    return w.CloseChecked() ? all : "";
}

// A thread that reads everything a writer of fifo writes, into got.
std::thread ReadFifo(const fs::path& fifo, std::string& got) {
    return std::thread([&fifo, &got] {
        const int fd = open(fifo.c_str(), O_RDONLY);
        char buf[4096];
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) > 0)
            got.append(buf, static_cast<std::size_t>(n));
        close(fd);
    });
}

bool UnnamedFilesWork(const fs::path& dir) {
    const int fd = open(dir.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

// Runs the writer tests once with unnamed temporary files and once with named ones.
class TableWriterTest : public ::testing::TestWithParam<bool> {
protected:
    TempDir dir;
    fs::path table = dir.path() / "out_FFT.d";

    void SetUp() override { CTextTableRW::UseUnnamedTemporaries(GetParam()); }
    void TearDown() override { CTextTableRW::UseUnnamedTemporaries(true); }
};

} // namespace

TEST_P(TableWriterTest, NewTableHasTheModeOfANewFile) {
    for (mode_t mask : {mode_t(022), mode_t(077), mode_t(0)}) {
        SCOPED_TRACE(mask);
        fs::remove(table);
        const mode_t old = umask(mask);
        CTextTableRW w;
        const bool opened = w.OpenWrite(table.c_str()) != nullptr;
        const bool closed = opened && WriteTable(w, Rows('a', 10));
        umask(old);
        ASSERT_TRUE(closed);
        EXPECT_EQ(ReadFile(table), Rows('a', 10));
        EXPECT_EQ(ModeOf(table), 0666 & ~mask);
        EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{"out_FFT.d"});
    }
}

TEST_P(TableWriterTest, ReplacedTableKeepsTheModeOfTheFileItReplaces) {
    for (mode_t mode : {mode_t(0640), mode_t(0604), mode_t(0755)}) {
        SCOPED_TRACE(mode);
        WriteFile(table, Rows('o', 100));
        ASSERT_EQ(chmod(table.c_str(), mode), 0);
        CTextTableRW w;
        ASSERT_NE(w.OpenWrite(table.c_str()), nullptr);
        ASSERT_TRUE(WriteTable(w, Rows('n', 3)));
        EXPECT_EQ(ReadFile(table), Rows('n', 3));
        EXPECT_EQ(ModeOf(table), mode);
        EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{"out_FFT.d"});
    }
}

TEST_P(TableWriterTest, TableThroughASymbolicLinkReplacesItsTarget) {
    const fs::path target = dir.path() / "real.d", link = dir.path() / "link.d";
    WriteFile(target, "old\n");
    fs::create_symlink("real.d", link);
    CTextTableRW w;
    ASSERT_NE(w.OpenWrite(link.c_str()), nullptr);
    ASSERT_TRUE(WriteTable(w, "new\n"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFile(target), "new\n");
    // A dangling link creates its target, as an open for writing does.
    fs::remove(target);
    ASSERT_NE(w.OpenWrite(link.c_str()), nullptr);
    ASSERT_TRUE(WriteTable(w, "again\n"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFile(target), "again\n");
}

TEST_P(TableWriterTest, TableNotClosedIsNeverPlaced) {
    WriteFile(table, "old\n");
    {
        CTextTableRW w;
        ASSERT_NE(w.OpenWrite(table.c_str()), nullptr);
        w.WriteText("new\n", 4);
    } // destroyed without CloseChecked
    EXPECT_EQ(ReadFile(table), "old\n");
    CTextTableRW w;
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(w.OpenWrite(table.c_str()), nullptr);
        w.WriteText("new\n", 4);
        if (i == 0)
            w.Abandon();
        else
            w.Close();
        EXPECT_FALSE(w.CloseChecked());
        EXPECT_EQ(ReadFile(table), "old\n");
    }
    // Opening another table abandons the open one.
    const fs::path other = dir.path() / "other.d";
    ASSERT_NE(w.OpenWrite(table.c_str()), nullptr);
    w.WriteText("new\n", 4);
    ASSERT_NE(w.OpenWrite(other.c_str()), nullptr);
    ASSERT_TRUE(WriteTable(w, "other\n"));
    EXPECT_EQ(ReadFile(table), "old\n");
    EXPECT_EQ(Sorted(ListFiles(dir.path())), (std::vector<std::string>{"other.d", "out_FFT.d"}));
}

// A table written ahead of its turn: nothing reaches its name until it is placed, it can be
// cut back to its first lines, and a path it could only be written to in place is refused.
TEST_P(TableWriterTest, TableWrittenAheadTakesItsNameOnlyWhenPlaced) {
    // Writes text into w, opened on the table only through a temporary file, and ends it
    // unplaced.
    auto writeAhead = [&](CTextTableRW& w, const std::string& text) {
        w.SetTemporaryOnly(true);
        ASSERT_NE(w.OpenWrite(table.c_str()), nullptr);
        w.WriteText(text.data(), text.size());
        ASSERT_TRUE(w.FinishUnplaced());
    };
    struct Case {
        std::int64_t keep; // lines kept (-1: all)
        std::string placed;
    };
    for (const Case& c :
         std::vector<Case>{{-1, "a\nbb\nccc\n"}, {2, "a\nbb\n"}, {0, ""}, {9, "a\nbb\nccc\n"}}) {
        SCOPED_TRACE(c.keep);
        WriteFile(table, "old\n");
        CTextTableRW w;
        writeAhead(w, "a\nbb\nccc\n");
        EXPECT_EQ(ReadFile(table), "old\n");
        if (c.keep >= 0) {
            ASSERT_TRUE(w.KeepLines(c.keep));
        }
        EXPECT_EQ(ReadFile(table), "old\n");
        ASSERT_TRUE(w.Place());
        EXPECT_EQ(ReadFile(table), c.placed);
        EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{"out_FFT.d"});
    }
    // Not placed: removed, the previous file left.
    WriteFile(table, "old\n");
    {
        CTextTableRW w;
        writeAhead(w, "new\n");
    }
    EXPECT_EQ(ReadFile(table), "old\n");
    EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{"out_FFT.d"});
    // A FIFO (without a reader: no wait) and a device are refused, not opened.
    const fs::path fifo = dir.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const char* path : {fifo.c_str(), "/dev/null"}) {
        CTextTableRW w;
        w.SetTemporaryOnly(true);
        errno = 0;
        EXPECT_EQ(w.OpenWrite(path), nullptr) << path;
        EXPECT_EQ(errno, EINVAL) << path;
    }
}

TEST_P(TableWriterTest, FailedWriteLeavesThePreviousFileAndNoOther) {
    WriteFile(table, Rows('o', 100));
    // The file size limit stands for a full disk: writes beyond 64 KiB fail with EFBIG.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{65536, 65536};
        setrlimit(RLIMIT_FSIZE, &limit);
        CTextTableRW w;
        if (!w.OpenWrite(table.c_str()))
            _exit(3);
        const bool ok = WriteTable(w, Rows('n', 100000));
        _exit(ok ? 4 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(table), Rows('o', 100));
    EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{"out_FFT.d"});
}

TEST_P(TableWriterTest, TwoWritersAtOnceLeaveOneCompleteTable) {
    // Both are open and half written before either ends; in place, they would mix.
    const std::string a = Rows('a', 60000), b = Rows('b', 50000);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        CTextTableRW wa, wb;
        ASSERT_NE(wa.OpenWrite(table.c_str()), nullptr);
        ASSERT_NE(wb.OpenWrite(table.c_str()), nullptr);
        wa.WriteText(a.data(), a.size() / 2);
        wb.WriteText(b.data(), b.size() / 2);
        wa.WriteText(a.data() + a.size() / 2, a.size() - a.size() / 2);
        wb.WriteText(b.data() + b.size() / 2, b.size() - b.size() / 2);
        CTextTableRW& first = round == 0 ? wa : wb;
        CTextTableRW& second = round == 0 ? wb : wa;
        ASSERT_TRUE(first.CloseChecked());
        EXPECT_EQ(ReadFile(table), round == 0 ? a : b);
        ASSERT_TRUE(second.CloseChecked());
        EXPECT_EQ(ReadFile(table), round == 0 ? b : a);
        EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{"out_FFT.d"});
    }
    // Two processes writing at the same time.
    std::vector<pid_t> children;
    for (const std::string* text : {&a, &b}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0; i < 20; ++i) {
                CTextTableRW w;
                if (!w.OpenWrite(table.c_str()) || !WriteTable(w, *text))
                    _exit(1);
            }
            _exit(0);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string got = ReadFile(table);
    EXPECT_TRUE(got == a || got == b) << got.size() << " bytes";
    EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{"out_FFT.d"});
}

TEST_P(TableWriterTest, RowsAndBlocksReachTheTableInTheOrderWritten) {
    CTextTableRW w;
    ASSERT_NE(w.OpenWrite(table.c_str()), nullptr);
    const std::string all = WriteMixed(w);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(ReadFile(table), all);
    EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{"out_FFT.d"});
}

INSTANTIATE_TEST_SUITE_P(Temporaries, TableWriterTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Unnamed" : "Named"; });

TEST(TableWriter, KilledWriterLeavesThePreviousFileAndNoOther) {
    TempDir dir;
    if (!UnnamedFilesWork(dir.path()))
        GTEST_SKIP() << "the file system has no unnamed files";
    const fs::path table = dir.path() / "out_FFT.d";
    WriteFile(table, Rows('o', 100));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CTextTableRW w;
        if (!w.OpenWrite(table.c_str()))
            _exit(3);
        const std::string rows = Rows('n', 100000); // beyond the stream buffer: some reach the file
        w.WriteText(rows.data(), rows.size() - 7);
        if (write(ready[1], "x", 1) != 1)
            _exit(4);
        pause();
        _exit(5);
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadFile(table), Rows('o', 100));
    EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{"out_FFT.d"});
}

TEST(TableWriter, PipesAndOpenFilesAreWrittenDirectly) {
    TempDir dir;
    // A FIFO stays a FIFO, and its reader gets the table.
    const fs::path fifo = dir.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string got;
    std::thread reader = ReadFifo(fifo, got);
    {
        CTextTableRW w;
        const bool ok = w.OpenWrite(fifo.c_str()) && WriteTable(w, Rows('f', 5000));
        reader.join();
        ASSERT_TRUE(ok);
    }
    EXPECT_EQ(got, Rows('f', 5000));
    EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
    // Rows and blocks through the FIFO, in order.
    got.clear();
    std::thread mixedReader = ReadFifo(fifo, got);
    std::string mixed;
    {
        CTextTableRW w;
        if (w.OpenWrite(fifo.c_str()))
            mixed = WriteMixed(w);
    }
    mixedReader.join();
    ASSERT_FALSE(mixed.empty());
    EXPECT_EQ(got, mixed);

    // Standard output redirected to a file: the open file itself is written, not a new file of
    // its name (the shell's descriptor would keep the old one).
    const fs::path out = dir.path() / "stdout.txt";
    for (const char* prefix : {"/proc/self/fd/", "/dev/fd/"}) {
        SCOPED_TRACE(prefix);
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        CTextTableRW w;
        const std::string path = prefix + std::to_string(fd);
        ASSERT_NE(w.OpenWrite(path.c_str()), nullptr);
        ASSERT_TRUE(WriteTable(w, "direct\n"));
        struct stat viaFd, viaName;
        ASSERT_EQ(fstat(fd, &viaFd), 0);
        ASSERT_EQ(stat(out.c_str(), &viaName), 0);
        EXPECT_EQ(viaFd.st_ino, viaName.st_ino);
        EXPECT_EQ(ReadFile(out), "direct\n");
        close(fd);
    }
    EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{"stdout.txt"});

    // A device: /dev/full fails at the close, as before, and at a block of rows.
    CTextTableRW w;
    ASSERT_NE(w.OpenWrite("/dev/full"), nullptr);
    EXPECT_FALSE(WriteTable(w, "x\n"));
    ASSERT_NE(w.OpenWrite("/dev/full"), nullptr);
    EXPECT_EQ(WriteMixed(w), "");
}

TEST(TableWriter, UnwritableTablesFailAsBefore) {
    TempDir dir;
    CTextTableRW w;
    const fs::path missing = dir.path() / "no" / "such.d";
    EXPECT_EQ(w.OpenWrite(missing.c_str()), nullptr);
    EXPECT_EQ(w.OpenWrite(""), nullptr);
    EXPECT_EQ(w.OpenWrite(nullptr), nullptr);
    EXPECT_EQ(w.OpenWrite(dir.str().c_str()), nullptr); // a folder
    EXPECT_FALSE(w.CloseChecked());

    const fs::path locked = dir.path() / "locked.d", ro = dir.path() / "ro",
                   inside = ro / "t.d";
    WriteFile(locked, "old\n");
    ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
    fs::create_directory(ro);
    WriteFile(inside, "old\n");
    ASSERT_EQ(chmod(inside.c_str(), 0666), 0);
    ASSERT_EQ(chmod(ro.c_str(), 0555), 0);
    // Permissions hold for an ordinary user only: as root, the checks run as "nobody".
    const uid_t nobody = 65534;
    if (geteuid() == 0) {
        ASSERT_EQ(chown(dir.str().c_str(), nobody, nobody), 0);
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0))
            _exit(10);
        int failed = 0;
        CTextTableRW t;
        // A read-only table is refused although its folder would take a new file.
        failed |= t.OpenWrite(locked.c_str()) ? 1 : 0;
        failed |= ReadFile(locked) == "old\n" ? 0 : 2;
        // A read-only folder with a writable table: written in place, as before.
        failed |= t.OpenWrite(inside.c_str()) && WriteTable(t, "new\n") ? 0 : 4;
        failed |= ReadFile(inside) == "new\n" ? 0 : 8;
        _exit(failed);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
