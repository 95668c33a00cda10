// CFile: open modes, reads, writes, seeks and the exceptions they raise.
#include "File.h"

#include "../TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {
// Gives each test its own temporary folder, since the test framework builds a new fixture object
// for every test. Path turns a bare name into a full path inside that folder.
class FileTest : public ::testing::Test {
protected:
    quavio::test::TempDir tmp;
    // Must stay below tmp: members are initialised in the order of declaration, and this one reads
    // tmp.
    const fs::path dir = tmp.path();
    std::string Path(const char* name) const { return (dir / name).string(); }
};
} // namespace

TEST_F(FileTest, WritesReadsAndSeeks) {
    const std::string path = Path("a.bin");
    {
        CFile f;
        ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
        f.Write("hello world", 11);
        EXPECT_EQ(f.GetLength(), 11u);
        f.Close();
    }
    CFile f;
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite));
    char buf[16] = {};
    // "hello " takes 6 of the 11 bytes, so 5 remain for a read that asks for 16. Seeking -5 from
    // the end leads back to 11 - 5 = 6.
    EXPECT_EQ(f.Seek(6, CFile::begin), 6u);
    EXPECT_EQ(f.Read(buf, sizeof buf), 5u); // short read at the end, no exception
    EXPECT_EQ(std::string(buf, 5), "world");
    // At the end of the file a read returns 0 and does not throw, so a loop can stop on it.
    EXPECT_EQ(f.Read(buf, sizeof buf), 0u);
    EXPECT_EQ(f.Seek(-5, CFile::end), 6u);
    EXPECT_EQ(f.GetPosition(), 6u);
    EXPECT_EQ(f.SeekToBegin(), 0u);
}

TEST_F(FileTest, CreateTruncatesUnlessAskedNotTo) {
    const std::string path = Path("b.bin");
    // The stream is a temporary that is destroyed at the end of this statement, so the ten bytes
    // are flushed and the file is closed before CFile opens it.
    std::ofstream(path) << "0123456789";
    {
        // modeCreate by itself empties an existing file, as the second open below shows;
        // modeNoTruncate keeps the contents. The block closes this handle before that second open.
        CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::modeNoTruncate);
        EXPECT_EQ(f.GetLength(), 10u);
    }
    CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    EXPECT_EQ(f.GetLength(), 0u);
}

TEST_F(FileTest, OpenFailuresAreResultsWithACause) {
    struct Case {
        std::string path;
        UINT flags;
        int cause;
    };
    fs::create_directory(dir / "sub");
    // A missing file, a missing folder on the way and an empty path share the cause fileNotFound,
    // while opening a folder as a file gives accessDenied.
    const Case cases[] = {
        {Path("missing.bin"), CFile::modeRead, CFileException::fileNotFound},
        {Path("nodir/x.bin"), CFile::modeCreate | CFile::modeWrite, CFileException::fileNotFound},
        {Path("sub"), CFile::modeRead, CFileException::accessDenied},
        {"", CFile::modeRead, CFileException::fileNotFound},
    };
    for (const Case& c : cases) {
        CFile f;
        CFileException e;
        // Open reports failure through its result and fills in the exception object passed to it;
        // nothing is thrown.
        EXPECT_FALSE(f.Open(c.path.c_str(), c.flags, &e)) << c.path;
        EXPECT_EQ(e.m_cause, c.cause) << c.path;
        EXPECT_FALSE(f.IsOpen());
    }
}

TEST_F(FileTest, ErrorsThrowFileExceptionPointers) {
    const std::string path = Path("c.bin");
    std::ofstream(path) << "x";
    CFile f(path.c_str(), CFile::modeRead);
    try {
        f.Write("y", 1); // opened for reading only
        // Reached only if Write did not throw. FAIL records the failure and leaves the test.
        FAIL() << "no exception";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::accessDenied);
        EXPECT_EQ(e->m_strFileName, path.c_str());
        // The exception is thrown as a pointer, so the handler that catches it has to free it with
        // Delete.
        e->Delete();
    }
    try {
        f.Seek(-10, CFile::begin);
        FAIL() << "no exception";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::badSeek);
        e->Delete();
    }
    try {
        // A constructor has no result to return, so the failure that Open reports as FALSE is
        // thrown here.
        CFile missing(Path("missing").c_str(), CFile::modeRead);
        FAIL() << "no exception";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
        e->Delete();
    }
}

TEST_F(FileTest, FullDiskIsReportedByWrite) {
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full on this system";
    // Linux answers each write to /dev/full with "no space left", which gives a full disk without
    // root or a mount. The error has to come from Write itself, for a single byte, and not only
    // when the file is closed.
    CFile f("/dev/full", CFile::modeWrite);
    try {
        f.Write("z", 1);
        FAIL() << "no exception";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::diskFull);
        e->Delete();
    }
}
