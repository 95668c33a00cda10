// Multibyte text: stepping by characters of a code page and path splitting, for UTF-8 and 932.
#include "MbString.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>

namespace {

// Splits paths into drive, directory, name and extension, and steps through text character by
// character, under UTF-8 and code page 932. SplitOf calls the splitter with fixed buffers and
// copies the parts into strings, and Check compares them with a table of expected parts. The code
// page decides whether a 0x5C byte is a separator or the second half of a character. Further tests
// cover parts that just fit or overflow, bad arguments and the step lengths of CharNextExA.
struct Split {
    std::string drive, dir, name, ext;
    int rc;
};

Split SplitOf(UINT cp, const std::string& path) {
    // The drive needs a letter, a colon and the terminator; the other parts hold up to 255 bytes.
    // The buffers start uninitialised and are copied whatever rc says, so a failing call must
    // still leave them terminated.
    char drive[3], dir[256], name[256], ext[256];
    Split s;
    s.rc = SplitPathCP(cp, path.c_str(), drive, sizeof drive, dir, sizeof dir, name, sizeof name,
                       ext, sizeof ext);
    s.drive = drive;
    s.dir = dir;
    s.name = name;
    s.ext = ext;
    return s;
}

struct Case {
    std::string path, drive, dir, name, ext;
};

void Check(UINT cp, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        Split s = SplitOf(cp, c.path);
        EXPECT_EQ(s.rc, 0) << c.path;
        EXPECT_EQ(s.drive, c.drive) << c.path;
        EXPECT_EQ(s.dir, c.dir) << c.path;
        EXPECT_EQ(s.name, c.name) << c.path;
        EXPECT_EQ(s.ext, c.ext) << c.path;
    }
}

TEST(SplitPath, Utf8) {
    // Only a single character before a colon at the start is a drive, so ab:c is all name. The
    // extension starts at the last dot after the last separator, so the dot in dir.d does not
    // count.
    Check(CP_UTF8, {
                       {"C:\\data\\wave.txt", "C:", "\\data\\", "wave", ".txt"},
                       {"C:\\data\\wave.tar.txt", "C:", "\\data\\", "wave.tar", ".txt"},
                       {"wave.txt", "", "", "wave", ".txt"},
                       {"/home/u/\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF/\xE6\xB3\xA2.txt", "",
                        "/home/u/\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF/", "\xE6\xB3\xA2", ".txt"},
                       {"dir.d/file", "", "dir.d/", "file", ""},
                       {".bashrc", "", "", "", ".bashrc"},
                       {"a/b\\c", "", "a/b\\", "c", ""},
                       {"X:", "X:", "", "", ""},
                       {"C:file.txt", "C:", "", "file", ".txt"},
                       {"/a:b/c", "", "/a:b/", "c", ""},
                       {"ab:c", "", "", "ab:c", ""},
                       {"dir/", "", "dir/", "", ""},
                       {"file.", "", "", "file", "."},
                       {"", "", "", "", ""},
                   });
}

// Shift-JIS: 0x95 0x5C is 表 and 0x83 0x5C is ソ; their second byte is the backslash code.
TEST(SplitPath, CodePage932StepsOverDoubleByteCharacters) {
    Check(CP_SHIFT_JIS,
          {
              {"C:\\\x95\x5C\\\x83\x5C.txt", "C:", "\\\x95\x5C\\", "\x83\x5C", ".txt"},
              {"C:\\data\\\x95\x5C", "C:", "\\data\\", "\x95\x5C", ""},
              {"\x95\x5C\\\x83\x5C", "", "\x95\x5C\\", "\x83\x5C", ""},
              {"\x83\x5C", "", "", "\x83\x5C", ""},
              {"\x83\x5C.d", "", "", "\x83\x5C", ".d"},
              {"abc\x95", "", "", "abc\x95", ""},         // lead byte cut at the end
              {"\xB1\\x.txt", "", "\xB1\\", "x", ".txt"}, // half-width kana is one byte
          });
    // Byte-wise stepping (UTF-8, where 0x95 is no lead byte) sees a separator there.
    Split s = SplitOf(CP_UTF8, "\x83\x5C");
    // Here 0x83 is a byte of its own and 0x5C ends the directory, so nothing is left for the name.
    EXPECT_EQ(s.dir, "\x83\\");
    EXPECT_EQ(s.name, "");
}

TEST(SplitPath, PartsLongerThanTheirBufferClearEverything) {
    // One slash, 253 letters and one slash make 255 bytes, which fill the 256-byte buffer with the
    // terminator; dir256 is one byte too long.
    std::string dir255 = "/" + std::string(253, 'd') + "/";
    std::string dir256 = "/" + std::string(254, 'd') + "/";
    Split ok = SplitOf(CP_UTF8, "C:" + dir255 + "f.t");
    EXPECT_EQ(ok.rc, 0);
    EXPECT_EQ(ok.dir, dir255);
    Split longDir = SplitOf(CP_UTF8, "C:" + dir256 + "f.t");
    EXPECT_EQ(longDir.rc, ERANGE);
    // The drive, name and extension would have fitted, yet they are emptied too, so no partial
    // result is left.
    EXPECT_EQ(longDir.drive + longDir.dir + longDir.name + longDir.ext, "");
    Split longName = SplitOf(CP_UTF8, "/d/" + std::string(256, 'n') + ".t");
    EXPECT_EQ(longName.rc, ERANGE);
    EXPECT_EQ(longName.dir, "");
    EXPECT_EQ(SplitOf(CP_UTF8, "/d/" + std::string(255, 'n') + ".t").name, std::string(255, 'n'));
    // Only the parts asked for count.
    char name[256];
    // A null buffer with size 0 means the part is not wanted, so the overlong directory is no
    // error here.
    EXPECT_EQ(SplitPathCP(CP_UTF8, ("C:" + dir256 + "f.t").c_str(), nullptr, 0, nullptr, 0, name,
                          sizeof name, nullptr, 0),
              0);
    EXPECT_STREQ(name, "f");
}

TEST(SplitPath, BadArguments) {
    char dir[8];
    EXPECT_EQ(SplitPathCP(CP_UTF8, nullptr, nullptr, 0, dir, sizeof dir, nullptr, 0, nullptr, 0),
              EINVAL);
    EXPECT_STREQ(dir, "");
    // A null buffer with a non-zero size contradicts itself and is refused.
    EXPECT_EQ(SplitPathCP(CP_UTF8, "a", nullptr, 3, nullptr, 0, nullptr, 0, nullptr, 0), EINVAL);
}

TEST(CharNext, StepsWholeCharacters) {
    struct Case {
        UINT cp;
        std::string text;
        std::vector<size_t> steps;
    };
    // Steps are byte lengths in order: the 932 row reads a, the pair 95 5C, the single byte B1 and
    // a lone lead byte, giving 1, 2, 1, 1.
    const Case cases[] = {
        {CP_UTF8, "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80z", {1, 2, 3, 4, 1}},
        {CP_UTF8, "\xE6\x97", {1, 1}}, // cut sequence: byte by byte
        {CP_UTF8, "\x80\xFF", {1, 1}}, // stray bytes
        {CP_SHIFT_JIS, "a\x95\x5C\xB1\x83", {1, 2, 1, 1}},
        {CP_ACP, "\xE6\x97\xA5", {3}}, // the active code page is UTF-8
    };
    for (const Case& c : cases) {
        std::vector<size_t> steps;
        // The loop stops at the terminator, so a step over a cut character must not jump past it.
        for (const char* p = c.text.c_str(); *p;) {
            const char* next = CharNextExA(c.cp, p);
            steps.push_back(static_cast<size_t>(next - p));
            p = next;
        }
        EXPECT_EQ(steps, c.steps) << c.cp;
    }
    EXPECT_EQ(GetACP(), CP_UTF8);
    EXPECT_TRUE(IsDBCSLeadByteEx(932, 0x81));
    EXPECT_TRUE(IsDBCSLeadByteEx(932, 0xFC));
    // Lead bytes of 932 are 0x81 to 0x9F and 0xE0 to 0xFC; 0xA0 lies in the gap.
    EXPECT_FALSE(IsDBCSLeadByteEx(932, 0xA0));
    EXPECT_FALSE(IsDBCSLeadByteEx(CP_UTF8, 0xE6));
}

} // namespace
