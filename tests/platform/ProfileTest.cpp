/*
 * Checks CProfileStore against real files in a temporary folder. The fixture points
 * XDG_CONFIG_HOME at a folder inside the sandbox. A test names its store with SetKey(key,
 * application), which maps to key/application.conf below that folder, then goes through WriteInt
 * and GetInt and compares the results with the bytes, permissions and file list on disk. SetKey
 * has to come before reading or writing: a store without it answers with the caller's default and
 * refuses to write. Damaged, unreadable or refused targets are expected to behave the same way for
 * reads.
 */
#include "Profile.h"

#include "../TestSupport.h"

#include <climits>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <thread>

using quavio::test::EnvGuard;
using quavio::test::ListFiles;
using quavio::test::ReadFile;
using quavio::test::TempDir;
using quavio::test::WriteFile;
namespace fs = std::filesystem;

namespace {

// A sandbox with the store in sandbox/config; nothing may appear outside it.
class ProfileStoreTest : public ::testing::Test {
protected:
    // The order of these members matters: store is built from sandbox and xdg from store.
    // Destruction runs in reverse, so the folder object outlives the environment setting that
    // points into it.
    TempDir sandbox;
    fs::path store = sandbox.path() / "config";
    EnvGuard xdg{"XDG_CONFIG_HOME", store.string()};

    fs::path FileFor(const std::string& relative) { return store / relative; }
};

TEST_F(ProfileStoreTest, RoundTripsValuesThroughTheFile) {
    // INT_MAX and INT_MIN stand for the ends of the range, and 0 makes sure a stored zero is not
    // mistaken for an absent value.
    const std::vector<std::pair<std::string, int>> values = {
        {"Hz", 44100},       {"cuthi", -5},       {"cutlow", 0},       {"retu", 1},
        {"DFT_output00", 1}, {"DFT_output10", 1}, {"IDFT_output2", 0}, {"ZIKO", 1},
        {"big", INT_MAX},    {"small", INT_MIN}};
    {
        // The writer lives in its own block, so it is gone before the reader starts and the values
        // can come from the file alone.
        CProfileStore writer;
        writer.SetKey("VARKO", "quavio");
        for (auto& [name, value] : values)
            EXPECT_TRUE(writer.WriteInt("data", name.c_str(), value)) << name;
    }
    CProfileStore reader;
    reader.SetKey("VARKO", "quavio");
    EXPECT_EQ(reader.GetFilePath(), FileFor("VARKO/quavio.conf").string());
    // 12345 is not among the stored values, so a value that was not found shows up as a mismatch.
    for (auto& [name, value] : values)
        EXPECT_EQ(reader.GetInt("data", name.c_str(), 12345), value) << name;
    // Two different defaults cover the two ways to miss: an unknown name in a known section, and a
    // known name in an unknown section.
    EXPECT_EQ(reader.GetInt("data", "missing", 77), 77);
    EXPECT_EQ(reader.GetInt("other", "Hz", 78), 78);
    // Names compare without regard to case, as registry value names do.
    EXPECT_EQ(reader.GetInt("DATA", "hz", 0), 44100);
}

TEST_F(ProfileStoreTest, FileIsPlainIniText) {
    CProfileStore s;
    s.SetKey("VARKO", "quavio");
    ASSERT_TRUE(s.WriteInt("data", "Hz", 100));
    ASSERT_TRUE(s.WriteInt("data", "retu", 2));
    // The second write of Hz changes its line where it stands: Hz stays ahead of retu and no
    // second Hz line appears.
    ASSERT_TRUE(s.WriteInt("data", "Hz", 200));
    EXPECT_EQ(ReadFile(FileFor("VARKO/quavio.conf")), "[data]\nHz=200\nretu=2\n");
    struct stat st {};
    ASSERT_EQ(::stat(FileFor("VARKO/quavio.conf").c_str(), &st), 0);
    // The mask drops the file type bits, leaving the permissions: read and write for the owner,
    // nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ProfileStoreTest, ValuesThatAreNoWholeNumberGiveTheDefault) {
    fs::create_directories(store / "VARKO");
    WriteFile(FileFor("VARKO/quavio.conf"), "[data]\n"
                                            "a=abc\nb=12x\nc=99999999999\nd=\ne=-\n"
                                            "f= 7 \ng=+8\nh=4294967295\ni=1.5\nj=0x10\n");
    CProfileStore s;
    s.SetKey("VARKO", "quavio");
    struct Case {
        const char* name;
        int expected;
    };
    // The default -9 marks a refused text. Surrounding blanks and a plus sign are accepted, while
    // trailing letters, fractions, hex, a lone minus and an empty value are not. The range reaches
    // past int: 4294967295 is 2^32 - 1 and comes back as the same 32 bits, -1, whereas 99999999999
    // does not fit in 32 bits and gives the default.
    for (Case c : {Case{"a", -9}, Case{"b", -9}, Case{"c", -9}, Case{"d", -9}, Case{"e", -9},
                   Case{"f", 7}, Case{"g", 8}, Case{"h", -1}, Case{"i", -9}, Case{"j", -9}})
        EXPECT_EQ(s.GetInt("data", c.name, -9), c.expected) << c.name;
}

TEST_F(ProfileStoreTest, MissingOrDamagedFileGivesDefaults) {
    fs::create_directories(store / "VARKO");
    const fs::path file = FileFor("VARKO/quavio.conf");
    struct Damage {
        const char* what;
        std::string content;
        std::string after; // the file after a write
    };
    // The binary text needs its explicit length, since a std::string built from the bare literal
    // would stop at the first zero byte. The 17 bytes are 12 of ini text, the 4 odd bytes and the
    // literal's own terminator. The huge text is 2u << 20, or 2097152, characters.
    const std::vector<Damage> damages = {
        // Text lines that mean nothing to us are kept; a binary or huge file is replaced.
        {"garbage", "qwerty\n[[[\n=\n]]]\nHz\n", "qwerty\n[[[\n=\n]]]\nHz\n[data]\nHz=9\n"},
        {"binary", std::string("[data]\nHz=5\n\0\x01\xff\xfe", 17), "[data]\nHz=9\n"},
        {"empty", "", "[data]\nHz=9\n"},
        {"huge", std::string(2u << 20, 'x'), "[data]\nHz=9\n"},
    };
    // One store object serves all rounds. After a round has written 9, the next WriteFile changes
    // the file behind its back and GetInt must answer 3 again, so a value remembered from the
    // earlier round would fail here.
    CProfileStore s;
    s.SetKey("VARKO", "quavio");
    EXPECT_EQ(s.GetInt("data", "Hz", 3), 3) << "missing";
    for (const Damage& d : damages) {
        WriteFile(file, d.content);
        // The binary content does hold a readable Hz=5, yet 3 is expected: such a file is rejected
        // as a whole, not read up to the odd bytes. In the garbage content, the line Hz has no
        // equals sign and so carries no value.
        EXPECT_EQ(s.GetInt("data", "Hz", 3), 3) << d.what;
        // Writing replaces the damage with a sound file.
        EXPECT_TRUE(s.WriteInt("data", "Hz", 9)) << d.what;
        EXPECT_EQ(s.GetInt("data", "Hz", 3), 9) << d.what;
        EXPECT_EQ(ReadFile(file), d.after) << d.what;
    }
}

TEST_F(ProfileStoreTest, FolderOrFifoInPlaceOfTheFileGivesDefaults) {
    // This creates a folder under the very name the store wants for its file.
    fs::create_directories(store / "VARKO" / "quavio.conf");
    CProfileStore s;
    s.SetKey("VARKO", "quavio");
    EXPECT_EQ(s.GetInt("data", "Hz", 4), 4);
    // The write has to report failure and leave the folder as it is.
    EXPECT_FALSE(s.WriteInt("data", "Hz", 9));
    EXPECT_TRUE(fs::is_directory(store / "VARKO" / "quavio.conf"));

    fs::create_directories(store / "K");
    // Opening a FIFO for reading normally waits until someone opens it for writing. Nobody does so
    // here, so a plain blocking open would hang the whole test run.
    ASSERT_EQ(::mkfifo((store / "K" / "quavio.conf").c_str(), 0600), 0);
    CProfileStore f;
    f.SetKey("K", "quavio");
    EXPECT_EQ(f.GetInt("data", "Hz", 5), 5); // and does not block
}

TEST_F(ProfileStoreTest, UnreadableFileGivesDefaults) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    fs::create_directories(store / "VARKO");
    WriteFile(FileFor("VARKO/quavio.conf"), "[data]\nHz=5\n");
    fs::permissions(FileFor("VARKO/quavio.conf"), fs::perms::none);
    CProfileStore s;
    s.SetKey("VARKO", "quavio");
    // The file holds 5, so 3 can come from the default alone.
    EXPECT_EQ(s.GetInt("data", "Hz", 3), 3);
}

TEST_F(ProfileStoreTest, KeyNamesStayBelowTheStore) {
    struct Case {
        const char* key;
        const char* file; // relative to the store; nullptr: refused
    };
    // Both kinds of slash separate parts, and leading, trailing or doubled ones vanish, as do
    // parts that are a single dot. Three dots are an ordinary folder name. A part of exactly two
    // dots refuses the whole key, even in a/../b, which would have stayed inside the store.
    const Case cases[] = {
        {"VARKO", "VARKO/quavio.conf"},
        {"", "quavio.conf"},
        {"a\\b", "a/b/quavio.conf"},
        {"a/b", "a/b/quavio.conf"},
        {"/etc", "etc/quavio.conf"},
        {"/abs/path/", "abs/path/quavio.conf"},
        {"\\\\server\\share", "server/share/quavio.conf"},
        {".\\a\\.\\b", "a/b/quavio.conf"},
        {"...", ".../quavio.conf"},
        {"..", nullptr},
        {"..\\..\\x", nullptr},
        {"a\\..\\..\\b", nullptr},
        {"a/../b", nullptr},
        {"/..", nullptr},
        {"x\\..", nullptr},
    };
    for (const Case& c : cases) {
        TempDir local;
        // The store lies two levels below the listed folder. A key such as ..\..\x that did climb
        // out would leave its file directly in local, where ListFiles still finds it.
        fs::path localStore = local.path() / "deep" / "config";
        // This overrides the fixture's setting for one round and has to be in place before SetKey.
        // A fresh folder per case also keeps files of earlier keys out of the listing.
        EnvGuard env("XDG_CONFIG_HOME", localStore.string());
        CProfileStore s;
        s.SetKey(c.key, "quavio");
        BOOL written = s.WriteInt("data", "Hz", 1);
        std::vector<std::string> files = ListFiles(local.path());
        if (c.file) {
            EXPECT_TRUE(written) << c.key;
            // Comparing the complete list shows that the file is in the right place and that
            // nothing else was left beside it.
            EXPECT_EQ(files, std::vector<std::string>{std::string("deep/config/") + c.file})
                << c.key;
            EXPECT_EQ(s.GetInt("data", "Hz", 0), 1) << c.key;
        } else {
            EXPECT_FALSE(written) << c.key;
            EXPECT_TRUE(files.empty()) << c.key;
            // A refused key leaves the path empty, and the store then acts like one whose key was
            // never set.
            EXPECT_TRUE(s.GetFilePath().empty()) << c.key;
            EXPECT_EQ(s.GetInt("data", "Hz", 6), 6) << c.key;
        }
    }
}

TEST_F(ProfileStoreTest, ApplicationNameMustBeOneFileName) {
    for (const char* app : {"", ".", "..", "../x", "a/b", "a\\b"}) {
        CProfileStore s;
        s.SetKey("VARKO", app);
        EXPECT_FALSE(s.WriteInt("data", "Hz", 1)) << app;
    }
    // Even the store's root folder must be absent, so the name has to be refused before any folder
    // is created.
    EXPECT_FALSE(fs::exists(store));
}

TEST_F(ProfileStoreTest, StoreFolderFollowsXdgRulesAtSetKey) {
    TempDir home;
    EnvGuard h("HOME", home.str());
    {
        EnvGuard x("XDG_CONFIG_HOME", std::nullopt);
        EXPECT_EQ(CProfileStore::StoreFolder(), home.str() + "/.config");
    }
    {
        // A relative XDG_CONFIG_HOME is ignored, as the XDG rules say.
        EnvGuard x("XDG_CONFIG_HOME", "relative/dir");
        EXPECT_EQ(CProfileStore::StoreFolder(), home.str() + "/.config");
    }
    // The inner guards ended with their blocks, so the fixture's XDG_CONFIG_HOME applies again and
    // takes precedence over HOME.
    CProfileStore s;
    s.SetKey("VARKO", "quavio");
    EXPECT_EQ(s.GetFilePath(), (store / "VARKO" / "quavio.conf").string());
}

TEST_F(ProfileStoreTest, NamesThatWouldNotReadBackAreRefused) {
    CProfileStore s;
    s.SetKey("VARKO", "quavio");
    // Each refused name would break the line format. For example, a=b with value 1 would give the
    // line a=b=1, which reads as name a. A line break splits the line, a closing bracket ends the
    // section name early, and [x] at the start of a line looks like a section header.
    EXPECT_FALSE(s.WriteInt("data", "a=b", 1));
    EXPECT_FALSE(s.WriteInt("data", "a\nb", 1));
    EXPECT_FALSE(s.WriteInt("da]ta", "a", 1));
    EXPECT_FALSE(s.WriteInt("data", "", 1));
    EXPECT_FALSE(s.WriteInt("data", "[x]", 1));
    EXPECT_FALSE(s.WriteInt(nullptr, "a", 1));
    // The refusals must also leave no half-made file behind.
    EXPECT_FALSE(fs::exists(store / "VARKO" / "quavio.conf"));
}

TEST_F(ProfileStoreTest, UnsetStoreGivesDefaultsAndRefusesWrites) {
    // SetKey is left out on purpose, so there is no path to read or write.
    CProfileStore s;
    EXPECT_EQ(s.GetInt("data", "Hz", 8), 8);
    EXPECT_FALSE(s.WriteInt("data", "Hz", 1));
}

TEST_F(ProfileStoreTest, WriteReplacesTheFileAtomicallyAndKeepsOtherLines) {
    fs::create_directories(store / "VARKO");
    const fs::path file = FileFor("VARKO/quavio.conf");
    const std::string before = "; kept\r\n[other]\r\nx=1\r\n[data]\r\nHz=5\r\n";
    WriteFile(file, before);
    // A second name for the old file: an in-place rewrite would change it too.
    const fs::path oldLink = sandbox.path() / "old";
    fs::create_hard_link(file, oldLink);
    CProfileStore s;
    s.SetKey("VARKO", "quavio");
    ASSERT_TRUE(s.WriteInt("data", "Hz", 6));
    ASSERT_TRUE(s.WriteInt("data", "retu", 2));
    EXPECT_EQ(ReadFile(oldLink), before);
    // Hz is changed in place and retu is added at the end of its section. The new line takes over
    // the file's CRLF ending, and the comment and the foreign section stay byte for byte.
    EXPECT_EQ(ReadFile(file), "; kept\r\n[other]\r\nx=1\r\n[data]\r\nHz=6\r\nretu=2\r\n");
    // No temporary file left behind.
    EXPECT_EQ(ListFiles(store), std::vector<std::string>{"VARKO/quavio.conf"});
}

TEST_F(ProfileStoreTest, UnchangedValueIsNotRewritten) {
    CProfileStore s;
    s.SetKey("VARKO", "quavio");
    ASSERT_TRUE(s.WriteInt("data", "Hz", 6));
    struct stat a {
    }, b{};
    ASSERT_EQ(::stat(FileFor("VARKO/quavio.conf").c_str(), &a), 0);
    ASSERT_TRUE(s.WriteInt("data", "Hz", 6));
    ASSERT_EQ(::stat(FileFor("VARKO/quavio.conf").c_str(), &b), 0);
    // Replacing the file would give the name a new inode, because the old file still exists while
    // the new one is written. An equal inode therefore shows that the second write left the file
    // alone.
    EXPECT_EQ(a.st_ino, b.st_ino);
}

TEST_F(ProfileStoreTest, ConcurrentWritersLoseNoValue) {
    // Each writer updates its own values one at a time, as two running programs would.
    constexpr int kWriters = 4, kValues = 20;
    std::vector<std::thread> writers;
    // Every thread has a store object of its own, so the file is all they share. A write has to
    // keep the lines of the others, so two unsynchronised writers could each save a copy lacking
    // the other's newest value.
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([w] {
            CProfileStore s;
            s.SetKey("VARKO", "quavio");
            for (int i = 0; i < kValues; ++i)
                s.WriteInt("data", ("w" + std::to_string(w) + "_" + std::to_string(i)).c_str(),
                           w * 100 + i);
        });
    // All writers must be finished before the check, or values still to be written would count as
    // lost.
    for (auto& t : writers)
        t.join();
    CProfileStore s;
    s.SetKey("VARKO", "quavio");
    // All 80 values are looked up. Writer 2, for example, stored 207 under w2_7. The default -1 is
    // outside the written range of 0 to 319, so a lost value cannot pass.
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kValues; ++i)
            EXPECT_EQ(
                s.GetInt("data", ("w" + std::to_string(w) + "_" + std::to_string(i)).c_str(), -1),
                w * 100 + i);
}

} // namespace
