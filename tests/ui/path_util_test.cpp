// Path splitting into drive, folder and title, and trailing backslashes, by code page.
#include "PathUtil.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct Case {
    const char* path;
    const char* drive;
    const char* dir;
    const char* title;
    const char* folder;
};

void Check(UINT cp, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(GetPathDrive(c.path, cp), c.drive) << c.path;
        EXPECT_EQ(GetPathDir(c.path, cp), c.dir) << c.path;
        EXPECT_EQ(GetPathTitle(c.path, cp), c.title) << c.path;
        EXPECT_EQ(GetPathFolder(c.path, cp), c.folder) << c.path;
    }
}

// Only the last dot cuts the title, so wave.tar.txt gives wave.tar, and a dot in a folder name
// does not count: /x.d/y gives y.
TEST(PathUtil, Utf8Paths) {
    Check(CP_ACP,
          {
              {"C:\\data\\wave.txt", "C:", "\\data\\", "wave", "C:\\data\\"},
              {"C:\\data\\wave.tar.txt", "C:", "\\data\\", "wave.tar", "C:\\data\\"},
              {"wave.txt", "", "", "wave", ""},
              {"/home/u/\xE6\xB3\xA2\xE5\xBD\xA2/in put.d", "", "/home/u/\xE6\xB3\xA2\xE5\xBD\xA2/",
               "in put", "/home/u/\xE6\xB3\xA2\xE5\xBD\xA2/"},
              {"/x.d/y", "", "/x.d/", "y", "/x.d/"},
              {"", "", "", "", ""},
          });
}

// A split by bytes would take the second half of ソ for a separator, so D:\data\ソ would end up with
// an empty title.
TEST(PathUtil, CodePage932Paths) {
    // 0x95 0x5C is 表, 0x83 0x5C is ソ: their trail byte equals '\'.
    Check(CP_SHIFT_JIS,
          {
              {"C:\\\x95\x5C\\\x83\x5C.txt", "C:", "\\\x95\x5C\\", "\x83\x5C", "C:\\\x95\x5C\\"},
              {"D:\\data\\\x83\x5C", "D:", "\\data\\", "\x83\x5C", "D:\\data\\"},
              {"\x83\x5C", "", "", "\x83\x5C", ""},
          });
}

// Each part fails on its own: the 302-character folder comes back empty while the title f is still
// found.
TEST(PathUtil, PartsTooLongForTheirBufferAreEmpty) {
    std::string longDir = "/" + std::string(300, 'd') + "/";
    EXPECT_EQ(GetPathDir(CString(longDir + "f.txt")), "");
    EXPECT_EQ(GetPathFolder(CString(longDir + "f.txt")), "");
    EXPECT_EQ(GetPathTitle(CString(longDir + "f.txt")), "f");
    EXPECT_EQ(GetPathTitle(CString("/d/" + std::string(256, 't'))), "");
}

TEST(PathUtil, TrailingBackslashesTrimmedByCharacter) {
    struct Trim {
        UINT cp;
        const char* in;
        const char* out;
    };
    // The last row has the bytes of the fourth, read as UTF-8: there 0x5C is a backslash by
    // itself, so it is trimmed and 0x95 stays behind.
    for (Trim t : {Trim{CP_ACP, "C:\\dir\\\\", "C:\\dir"}, Trim{CP_ACP, "/usr/bin/q", "/usr/bin/q"},
                   Trim{CP_ACP, "\\\\", ""}, Trim{CP_SHIFT_JIS, "C:\\\x95\x5C", "C:\\\x95\x5C"},
                   Trim{CP_SHIFT_JIS, "C:\\\x95\x5C\\\\", "C:\\\x95\x5C"},
                   Trim{CP_UTF8, "C:\\\x95\x5C", "C:\\\x95"}})
        EXPECT_EQ(TrimTrailingBackslashes(t.in, t.cp), t.out) << t.in;
}

} // namespace
