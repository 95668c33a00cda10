// Whole settings files replaced through the output writer: a full disk leaves the previous file,
// and a device or FIFO behind the path is never replaced.
#include "FileIo.h"

#include "../TestSupport.h"

#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace quavio::test;
namespace fs = std::filesystem;

// Puts a small settings file on a disk, fills the disk and then tries to replace the file with
// 20000 bytes. The write has to fail as a whole, with the old contents still readable.
TEST(FileIo, AFullDiskLeavesThePreviousSettings) {
    TempDir dir;
    FullDisk disk(dir.path() / "disk");
    if (!disk.Mounted())
        GTEST_SKIP() << "a full disk needs root and a tmpfs mount";
    const fs::path file = disk.path() / "quavio.conf";
    // Has to be written before Fill, while there is still room for it.
    WriteFile(file, "[data]\nHz=5\n");
    disk.Fill();
    // Cleared first so that the ENOSPC checked below must come from this write; it is compared
    // before any other file call can change it.
    errno = 0;
    EXPECT_FALSE(quavio::WriteFileAtomically(file.string(), std::string(20000, 'x'), 0600));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(ReadFile(file), "[data]\nHz=5\n");
    // Sorted because a directory listing has no fixed order. Finding just these two names shows
    // that the failed write left no partial file behind.
    auto files = ListFiles(disk.path());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{".filler", "quavio.conf"}));
}

TEST(FileIo, SpecialFilesBehindThePathAreNeverReplaced) {
    TempDir dir;
    const fs::path d = dir.path();
    const std::string null = DeviceNode(d, "null");
    ASSERT_EQ(mkfifo((d / "fifo").c_str(), 0600), 0);
    fs::create_directory(d / "folder");
    // Each row gives the name of a link, what it points to, and the file type the target must
    // still have after the refused write.
    const struct {
        const char* name;
        fs::path target;
        fs::file_type type;
    } cases[] = {{"device.conf", null, fs::file_type::character},
                 {"fifo.conf", d / "fifo", fs::file_type::fifo},
                 {"folder.conf", d / "folder", fs::file_type::directory}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path link = d / c.name;
        fs::create_symlink(c.target, link);
        EXPECT_FALSE(quavio::WriteFileAtomically(link.string(), "[data]\n", 0600));
        EXPECT_TRUE(fs::is_symlink(link));
        // symlink_status does not follow links, so it reports what really sits at the target path;
        // a target replaced by a regular file would be noticed.
        EXPECT_EQ(fs::symlink_status(c.target).type(), c.type);
    }
    // A link to a regular file: the file is replaced, the link stays.
    WriteFile(d / "real.conf", "old\n");
    // The relative target counts from the folder of the link and not from the working directory,
    // so the writer has to resolve it there.
    fs::create_symlink("real.conf", d / "link.conf");
    ASSERT_TRUE(quavio::WriteFileAtomically((d / "link.conf").string(), "new\n", 0600));
    EXPECT_TRUE(fs::is_symlink(d / "link.conf"));
    EXPECT_EQ(ReadFile(d / "real.conf"), "new\n");
    EXPECT_EQ(ListFiles(d).size(), 2u) << "no temporary file is left";
}
