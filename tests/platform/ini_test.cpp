// INI files: reading and writing with the Windows rules, encodings, marks and line ends.
#include "Ini.h"

#include "../TestSupport.h"

#include <cstring>
#include <gtest/gtest.h>

using quavio::test::ReadFile;
using quavio::test::TempDir;
using quavio::test::WriteFile;
using namespace std::string_literals;

namespace {

// ASCII text as UTF-16LE, without a byte order mark.
std::string Utf16(const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// Each test gets a TempDir of its own and a path inside it. Nothing exists at that path until the
// test creates it, which the missing-file and create cases rely on.
class IniTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string file = (dir.path() / "Setting.ini").string();

    // Reads one value and checks the buffer contract along the way: nothing is written past size,
    // and the returned count equals the length of the text.
    std::string Get(const char* section, const char* key, const char* def = "DEF", DWORD size = 260,
                    DWORD* returned = nullptr) {
        // The extra byte lies just past the size told to the call and keeps its '#' unless the
        // call overruns: with size 4 the vector has 5 bytes and buf[4] is the guard.
        std::vector<char> buf(size + 1, '#');
        DWORD n = GetPrivateProfileStringA(section, key, def, buf.data(), size, file.c_str());
        if (returned)
            *returned = n;
        EXPECT_EQ(buf[size], '#') << "wrote past the buffer";
        // With size 0 there is no room even for a terminator, so the buffer still holds only '#'
        // and strlen would run off its end.
        if (size == 0)
            return std::string();
        EXPECT_EQ(std::strlen(buf.data()), n);
        return std::string(buf.data());
    }
};

TEST_F(IniTest, LookupRules) {
    // The first line belongs to no section, RegPos occurs twice and a second [save] follows later,
    // so a lookup that breaks one of the rules finds a wrong value instead of nothing.
    WriteFile(file, "top=before any section\n"
                    "[SAVE]\n"
                    "  RegPos  =  Alpha Beta  \n"
                    "regpos=second\n"
                    "quoted=\"  q  \"\n"
                    "single='s'\n"
                    "half=\"h\n"
                    "empty=\n"
                    "a=b=c\n"
                    "; comment=not\n"
                    "[ Other ]\n"
                    "x=1\n"
                    "[save]\n"
                    "late=not seen\n");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // A value starts after the first '=', so a=b=c gives b=c. Quotes go only as a pair, so half
    // keeps its single one.
    const Case cases[] = {
        {"SAVE", "RegPos", "Alpha Beta"}, // blanks trimmed, first match wins
        {"save", "REGPOS", "Alpha Beta"}, // case-insensitive
        {"SAVE", "quoted", "  q  "},      // surrounding quotes dropped
        {"SAVE", "single", "s"},
        {"SAVE", "half", "\"h"},
        {"SAVE", "empty", ""},
        {"SAVE", "a", "b=c"},
        {"SAVE", "late", "DEF"}, // only the first [save] section counts
        {"other", "x", "1"},     // blanks around the section name
        {"SAVE", "top", "DEF"},
        {"SAVE", "missing", "DEF"},
        {"Missing", "x", "DEF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Get(c.section, c.key), c.expected) << c.section << "/" << c.key;
}

TEST_F(IniTest, DefaultsAndTruncation) {
    WriteFile(file, "[s]\nk=abcdef\r\n");
    DWORD n = 0;
    // Size 4 leaves room for three characters and the terminator, so abcdef is cut to abc and the
    // count is 3; size 7 just fits all six.
    EXPECT_EQ(Get("s", "k", "DEF", 4, &n), "abc");
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(Get("s", "k", "DEF", 7, &n), "abcdef");
    EXPECT_EQ(n, 6u);
    EXPECT_EQ(Get("s", "k", "DEF", 1, &n), "");
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(Get("s", "k", "DEF", 0, &n), "");
    EXPECT_EQ(n, 0u);
    // Trailing blanks of the default are dropped as well: 9 characters go in, 7 come back.
    EXPECT_EQ(Get("s", "nope", "default  ", 260, &n), "default");
    EXPECT_EQ(n, 7u);
    EXPECT_EQ(Get("s", "nope", nullptr, 260, &n), "");
    EXPECT_EQ(Get("s", "nope", "longdefault", 5, &n), "long");
    EXPECT_EQ(n, 4u);
    // A null section gives empty text here, not the default.
    EXPECT_EQ(Get(nullptr, "k"), "");
}

TEST_F(IniTest, MissingOrDamagedFilesGiveTheDefault) {
    EXPECT_EQ(Get("s", "k"), "DEF");
    std::filesystem::create_directory(file);
    EXPECT_EQ(Get("s", "k"), "DEF");
    std::filesystem::remove(file);
    // The explicit length of 14 is needed because the text starts with a NUL; without it the
    // string would be empty.
    WriteFile(file, std::string("\0\xff[s]\x01\nk\0=\n\xfe\xfe\xfe", 14));
    EXPECT_EQ(Get("s", "k"), "DEF");
    EXPECT_EQ(GetPrivateProfileStringA("s", "k", "D", nullptr, 10, file.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileStringA("s", "k", "D", nullptr, 10, nullptr), 0u);
}

TEST_F(IniTest, ReadsUtf8WithMarkAndUtf16) {
    WriteFile(file, "\xEF\xBB\xBF[SAVE]\nRegPos=\xE6\x97\xA5\xE6\x9C\xAC\n");
    EXPECT_EQ(Get("SAVE", "RegPos"), "\xE6\x97\xA5\xE6\x9C\xAC");
    // UTF-16LE with its mark, as Notepad saves "Unicode": [S]\r\nk=日\r\n
    const char u16[] = "\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0\xE5\x65\r\0\n\0";
    // This makes 22 bytes, the mark and ten two-byte units. Only the literal's own terminator is
    // taken off; the last \0 in the text is the high byte of the final line feed.
    WriteFile(file, std::string(u16, sizeof u16 - 1));
    EXPECT_EQ(Get("S", "k"), "\xE6\x97\xA5");
}

// A text that itself begins like a byte order mark: what is written reads back.
TEST_F(IniTest, WriteReadsBackAfterTextThatLooksLikeAMark) {
    // ASCII text as UTF-16LE
    auto utf16 = [](std::string_view ascii) {
        std::string out;
        for (char c : ascii)
            out += std::string{c, '\0'};
        return out;
    };
    const std::string cases[] = {
        "\xEF\xBB\xBF\xFF\xFE[S]\nk=old\n",             // FF FE after a UTF-8 mark
        "\xFF\xFE\xFF\xFE" + utf16("[S]\r\nk=old\r\n"), // U+FEFF after a UTF-16 mark
        "\xEF\xBB\xBF\xEF\xBB\xBF[S]\nk=old\n",         // U+FEFF after a UTF-8 mark
    };
    for (const std::string& text : cases) {
        WriteFile(file, text);
        const std::string before = Get("S", "k");
        ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "new", file.c_str()));
        EXPECT_EQ(Get("S", "k"), "new") << ReadFile(file);
        // The second write has to decode what the first one saved. Had the leading mark been lost,
        // the leftover mark would now be taken for it and the text would read differently.
        ASSERT_TRUE(WritePrivateProfileStringA("T", "j", "2", file.c_str()));
        EXPECT_EQ(Get("S", "k"), "new") << ReadFile(file);
        EXPECT_EQ(Get("T", "j"), "2");
        EXPECT_EQ(before, "DEF"); // the first line is no section header
    }
}

TEST_F(IniTest, IntRules) {
    WriteFile(file, "[n]\na=42\nb= -3 \nc=55zz\nd=zz\ne=0x1F\nf=\ng=\"12\"\nh=99999999999\n");
    EXPECT_EQ(GetPrivateProfileIntA("n", "a", 7, file.c_str()), 42u);
    // The result is unsigned, so -3 comes back as 4294967293.
    EXPECT_EQ(GetPrivateProfileIntA("n", "b", 7, file.c_str()), static_cast<UINT>(-3));
    EXPECT_EQ(GetPrivateProfileIntA("n", "c", 7, file.c_str()), 55u);
    // Text without leading digits gives 0, while the empty value of f counts as no value and gives
    // the default 7.
    EXPECT_EQ(GetPrivateProfileIntA("n", "d", 7, file.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileIntA("n", "e", 7, file.c_str()), 31u);
    EXPECT_EQ(GetPrivateProfileIntA("n", "f", 7, file.c_str()), 7u);
    EXPECT_EQ(GetPrivateProfileIntA("n", "g", 7, file.c_str()), 12u);
    // Too large a number stops at the 32-bit maximum; wrapping would give 1215752191.
    EXPECT_EQ(GetPrivateProfileIntA("n", "h", 7, file.c_str()), 0xFFFFFFFFu);
    EXPECT_EQ(GetPrivateProfileIntA("n", "missing", -1, file.c_str()), 0xFFFFFFFFu);
    EXPECT_EQ(GetPrivateProfileIntA("n", "a", 7, (dir.str() + "/none.ini").c_str()), 7u);
}

TEST_F(IniTest, WriteUpdatesInPlaceAndCreates) {
    ASSERT_TRUE(WritePrivateProfileStringA("SAVE", "RegPos", "Mine", file.c_str()));
    EXPECT_EQ(ReadFile(file), "[SAVE]\nRegPos=Mine\n");
    // Names match without regard to case and the line keeps its own spelling, so this changes the
    // value after RegPos.
    ASSERT_TRUE(WritePrivateProfileStringA("save", "regpos", "Other", file.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("SAVE", "Next", "2", file.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("New", "k", "v", file.c_str()));
    EXPECT_EQ(ReadFile(file), "[SAVE]\nRegPos=Other\nNext=2\n[New]\nk=v\n");
    // A null value removes the key's line; a null key, as below, removes the section with its
    // header.
    ASSERT_TRUE(WritePrivateProfileStringA("SAVE", "RegPos", nullptr, file.c_str()));
    EXPECT_EQ(ReadFile(file), "[SAVE]\nNext=2\n[New]\nk=v\n");
    ASSERT_TRUE(WritePrivateProfileStringA("SAVE", nullptr, nullptr, file.c_str()));
    EXPECT_EQ(ReadFile(file), "[New]\nk=v\n");
    EXPECT_EQ(Get("New", "k"), "v");
}

TEST_F(IniTest, WriteKeepsCommentsBlankLinesAndLineEnds) {
    WriteFile(file, "; settings\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2");
    // The new line lands after the last non-blank line of [A], so the blank line still separates
    // the sections.
    ASSERT_TRUE(WritePrivateProfileStringA("A", "z", "3", file.c_str()));
    // The line y=2 has no line end and must get one first; otherwise the two would join into
    // y=2w=4.
    ASSERT_TRUE(WritePrivateProfileStringA("B", "w", "4", file.c_str()));
    EXPECT_EQ(ReadFile(file), "; settings\r\n[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\nw=4\r\n");
}

TEST_F(IniTest, WriteRefusesWhatWouldNotReadBack) {
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "line\nbreak", file.c_str()));
    // Written out, this would be k=x=v, which reads back as key k with the value x=v.
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k=x", "v", file.c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA("S]", "k", "v", file.c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA("S\r", "k", "v", file.c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA(nullptr, "k", "v", file.c_str()));
    EXPECT_FALSE(std::filesystem::exists(file));
    std::filesystem::create_directory(file);
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", file.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(file));
}

TEST_F(IniTest, WritesReadBackWhateverMarksTheFileBegins) {
    struct Case {
        const char* what;
        std::string before;
        std::string after; // after writing S/k=new; empty: not checked
    };
    const std::vector<Case> cases = {
        {"UTF-8 mark", "\xEF\xBB\xBF[S]\nk=old\n", "\xEF\xBB\xBF[S]\nk=new\n"},
        {"UTF-16 mark", "\xFF\xFE" + Utf16("[S]\r\nk=old\r\n"),
         "\xFF\xFE" + Utf16("[S]\r\nk=new\r\n")},
        // The second mark is part of the first line, which is then no section header.
        {"UTF-8 mark, then FF FE", "\xEF\xBB\xBF\xFF\xFE[S]\nk=old\n",
         "\xEF\xBB\xBF\xFF\xFE[S]\nk=old\n[S]\nk=new\n"},
        {"UTF-16 mark, then U+FEFF", "\xFF\xFE\xFF\xFE" + Utf16("[S]\r\nk=old\r\n"),
         "\xFF\xFE\xFF\xFE" + Utf16("[S]\r\nk=old\r\n[S]\r\nk=new\r\n")},
        {"UTF-16 mark, odd length", "\xFF\xFE" + Utf16("[S]\nk=old\n") + "x", ""},
    };
    // Each round replaces, adds and then deletes in the same file, so a step has to decode what
    // the step before it saved.
    for (const Case& c : cases) {
        WriteFile(file, c.before);
        ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "new", file.c_str())) << c.what;
        EXPECT_EQ(Get("S", "k"), "new") << c.what;
        if (!c.after.empty()) {
            EXPECT_TRUE(ReadFile(file) == c.after) << c.what;
        }
        ASSERT_TRUE(WritePrivateProfileStringA("S", "n", "2", file.c_str())) << c.what;
        // In a UTF-16 file this value is converted to a single unit on writing and back to three
        // bytes on reading.
        ASSERT_TRUE(WritePrivateProfileStringA("T", "t", "\xE6\x97\xA5", file.c_str())) << c.what;
        EXPECT_EQ(Get("S", "k"), "new") << c.what;
        EXPECT_EQ(Get("S", "n"), "2") << c.what;
        EXPECT_EQ(Get("T", "t"), "\xE6\x97\xA5") << c.what;
        // In the doubled-mark cases k=old is still in the file, under a line that is no header,
        // and must not show through.
        ASSERT_TRUE(WritePrivateProfileStringA("S", "k", nullptr, file.c_str())) << c.what;
        EXPECT_EQ(Get("S", "k"), "DEF") << c.what;
        ASSERT_TRUE(WritePrivateProfileStringA("T", nullptr, nullptr, file.c_str())) << c.what;
        EXPECT_EQ(Get("T", "t"), "DEF") << c.what;
        EXPECT_EQ(Get("S", "n"), "2") << c.what;
    }
}

TEST_F(IniTest, RemovingTheLastLinesKeepsTheLineEndsBefore) {
    // The last line has no line end, the one before it is empty.
    WriteFile(file, "[S]\nx=1\n\nk=2");
    // Only k=2 goes; the line feed before it belongs to the empty line and stays.
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", nullptr, file.c_str()));
    EXPECT_EQ(ReadFile(file), "[S]\nx=1\n\n");
    WriteFile(file, "[S]\nx=1\n\n[T]\nk=2");
    ASSERT_TRUE(WritePrivateProfileStringA("T", nullptr, nullptr, file.c_str()));
    EXPECT_EQ(ReadFile(file), "[S]\nx=1\n\n");
    EXPECT_EQ(Get("S", "x"), "1");
}

TEST_F(IniTest, WriteThatTheFilesEncodingCannotCarryFails) {
    // A code page 932 value (あ) is no UTF-8 and has no UTF-16 form.
    const std::string before = "\xFF\xFE" + Utf16("[S]\r\nk=old\r\n");
    WriteFile(file, before);
    // 0x82 and 0xA0 are both UTF-8 continuation bytes without a lead byte, so they form no
    // character to convert.
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "\x82\xA0", file.c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA("S\x82\xA0", "k", "v", file.c_str()));
    EXPECT_TRUE(ReadFile(file) == before);
    EXPECT_EQ(Get("S", "k"), "old");
    // A UTF-8 file takes the same bytes as they are.
    WriteFile(file, "[S]\nk=old\n");
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "\x82\xA0", file.c_str()));
    EXPECT_EQ(Get("S", "k"), "\x82\xA0");
}

} // namespace
