// The settings store: values kept, damaged, unreadable, read-only and linked files.
#include "Profile.h"

#include "../TestSupport.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

using quavio::test::EnvGuard;
using quavio::test::ListFiles;
using quavio::test::ReadFile;
using quavio::test::TempDir;
using quavio::test::WriteFile;
namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// The 23 values the program reads and writes back at every start.
const std::vector<std::string> kRecordNames = [] {
    // The total is 4 + 11 + 1 + 3 + 1 + 3 = 23 names.
    std::vector<std::string> names = {"Hz", "cuthi", "cutlow", "retu"};
    // Numbers below ten get a leading zero, so the names run from DFT_output00 to DFT_output09 and
    // end with DFT_output10.
    for (int i = 0; i < 11; ++i)
        names.push_back((i < 10 ? "DFT_output0" : "DFT_output") + std::to_string(i));
    names.push_back("IDFT");
    for (int i = 0; i < 3; ++i)
        names.push_back("IDFT_output" + std::to_string(i));
    names.push_back("ZIKO");
    for (int i = 0; i < 3; ++i)
        names.push_back("ZIKO_output" + std::to_string(i));
    return names;
}();

// For its scope, file permissions bind the test as they bind an ordinary user: the superuser
// hands the folder to nobody (65534) and takes that identity (effective ids only, so it can
// return); anyone else is bound already. ok() is false when the superuser cannot change.
class AsOrdinaryUser {
public:
    explicit AsOrdinaryUser(const fs::path& folder) {
        // Nothing is changed for an ordinary user, so m_switched stays false and the destructor
        // has nothing to undo.
        if (::geteuid() != 0) {
            m_ok = true;
            return;
        }
        constexpr uid_t kNobody = 65534;
        std::error_code ec;
        // lchown changes a link itself and not what it points to, so links in the folder do not
        // pass the change of owner on to their targets.
        bool owned = ::lchown(folder.c_str(), kNobody, kNobody) == 0;
        // The call stands before "&& owned", so the remaining entries are still handed over after
        // one has failed. The error_code overloads report trouble through ec instead of throwing.
        for (auto it = fs::recursive_directory_iterator(folder, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            owned = ::lchown(it->path().c_str(), kNobody, kNobody) == 0 && owned;
        // Called with size 0, getgroups returns the number of supplementary groups. A failure (-1)
        // is raised to 0 so that it does not turn into a huge size.
        m_groups.resize(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
        if (!owned || ec || ::getgroups(static_cast<int>(m_groups.size()), m_groups.data()) < 0)
            return;
        // The supplementary groups must go as well, or one of them could still grant access. This
        // has to come first because it needs the superuser's rights.
        if (::setgroups(0, nullptr) != 0)
            return;
        // Set as soon as the groups are gone and before the ids change, so that the destructor
        // also restores a switch that stops halfway.
        m_switched = true;
        // The group id changes before the user id; once the effective user is nobody, the process
        // may no longer change its group freely.
        m_ok = ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0;
    }
    ~AsOrdinaryUser() {
        // This undoes the switch in reverse. The user id comes back first, which works because the
        // real id is still 0, and it restores the right to reset the group and the group list.
        if (m_switched && (::seteuid(0) != 0 || ::setegid(0) != 0 ||
                           ::setgroups(m_groups.size(), m_groups.data()) != 0))
            std::abort(); // the remaining tests would run with the wrong identity
    }
    // A copy would run the restoring destructor a second time, and possibly too early.
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;
    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
    // Separate from m_ok: an ordinary user has m_ok true and this false, while a switch that
    // failed at the ids has the reverse.
    bool m_switched = false;
    std::vector<gid_t> m_groups;
};

// The inode is compared along with the content, so a file replaced by an identical copy still
// counts as changed.
struct FileState {
    std::string content;
    ino_t inode = 0;
    mode_t mode = 0;
    bool operator==(const FileState&) const = default;
};
// Content, inode and permission bits; the content is read whatever the permissions.
FileState StateOf(const fs::path& file) {
    FileState f;
    struct stat st {};
    // A file that cannot be examined gives the default state: empty content, inode 0 and mode 0.
    if (::stat(file.c_str(), &st) != 0)
        return f;
    f.inode = st.st_ino;
    f.mode = st.st_mode & 07777;
    // A file with mode 0 would refuse an ordinary user, so the owner's read bit is added for the
    // read and the saved mode is put back afterwards. Both steps leave the inode alone.
    fs::permissions(file, fs::perms::owner_read, fs::perm_options::add);
    f.content = ReadFile(file);
    ::chmod(file.c_str(), f.mode);
    return f;
}
// Lets a failed comparison print readable states, with the mode in octal as chmod takes it. The
// stream is set back to decimal for the inode.
std::ostream& operator<<(std::ostream& os, const FileState& f) {
    return os << "mode " << std::oct << f.mode << std::dec << ", inode " << f.inode << ", "
              << ::testing::PrintToString(f.content);
}

// A sandbox with the store in sandbox/config; nothing may appear outside it.
class ProfileStoreTest : public ::testing::Test {
protected:
    // The order of the three members matters: store is built from sandbox, and xdg from store.
    // Destruction runs the other way, so the variable is dealt with before the folder object goes.
    TempDir sandbox;
    fs::path store = sandbox.path() / "config";
    EnvGuard xdg{"XDG_CONFIG_HOME", store.string()};

    fs::path FileFor(const std::string& relative) { return store / relative; }
};

TEST_F(ProfileStoreTest, RoundTripsValuesThroughTheFile) {
    // The values take in a negative number, zero and both ends of the int range, where a parser is
    // most likely to overflow or drop the sign.
    const std::vector<std::pair<std::string, int>> values = {
        {"Hz", 44100},       {"cuthi", -5},       {"cutlow", 0},       {"retu", 1},
        {"DFT_output00", 1}, {"DFT_output10", 1}, {"IDFT_output2", 0}, {"ZIKO", 1},
        {"big", INT_MAX},    {"small", INT_MIN}};
    {
        // The writer is gone before the reader is made, so the values read below must have come
        // through the file.
        CProfileStore writer;
        writer.SetKey("VARKO", "quavio");
        for (auto& [name, value] : values)
            EXPECT_TRUE(writer.WriteInt("data", name.c_str(), value)) << name;
    }
    CProfileStore reader;
    reader.SetKey("VARKO", "quavio");
    EXPECT_EQ(reader.GetFilePath(), FileFor("VARKO/quavio.conf").string());
    // The default 12345 is not among the stored values, so a value that was lost cannot pass for
    // one that was read.
    for (auto& [name, value] : values)
        EXPECT_EQ(reader.GetInt("data", name.c_str(), 12345), value) << name;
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
    // The second write of Hz changes its existing line: the expected text has Hz=200 once, still
    // ahead of retu, with no second Hz line at the end.
    ASSERT_TRUE(s.WriteInt("data", "Hz", 200));
    EXPECT_EQ(ReadFile(FileFor("VARKO/quavio.conf")), "[data]\nHz=200\nretu=2\n");
    struct stat st {};
    ASSERT_EQ(::stat(FileFor("VARKO/quavio.conf").c_str(), &st), 0);
    // A newly created file is readable and writable by its owner and closed to everyone else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ProfileStoreTest, ValuesThatAreNoWholeNumberGiveTheDefault) {
    fs::create_directories(store / "VARKO");
    // Blanks around the number and a plus sign are accepted, but trailing letters, fractions,
    // hexadecimal and a lone minus are not. h is 2^32 - 1, which still fits 32 bits and reads as
    // -1; c does not fit and gives the default.
    WriteFile(FileFor("VARKO/quavio.conf"), "[data]\n"
                                            "a=abc\nb=12x\nc=99999999999\nd=\ne=-\n"
                                            "f= 7 \ng=+8\nh=4294967295\ni=1.5\nj=0x10\n");
    CProfileStore s;
    s.SetKey("VARKO", "quavio");
    struct Case {
        const char* name;
        int expected;
    };
    for (Case c : {Case{"a", -9}, Case{"b", -9}, Case{"c", -9}, Case{"d", -9}, Case{"e", -9},
                   Case{"f", 7}, Case{"g", 8}, Case{"h", -1}, Case{"i", -9}, Case{"j", -9}})
        EXPECT_EQ(s.GetInt("data", c.name, -9), c.expected) << c.name;
}

TEST_F(ProfileStoreTest, MissingEmptyOrOddTextFileIsWrittenOver) {
    fs::create_directories(store / "VARKO");
    const fs::path file = FileFor("VARKO/quavio.conf");
    struct Case {
        const char* what;
        std::string content;
        std::string after; // the file after a write
    };
    const std::vector<Case> cases = {
        // Text lines that mean nothing to us are kept.
        {"garbage", "qwerty\n[[[\n=\n]]]\nHz\n", "qwerty\n[[[\n=\n]]]\nHz\n[data]\nHz=9\n"},
        {"empty", "", "[data]\nHz=9\n"},
    };
    // One store object serves both cases. Reading 3 from the empty file, after the case before it
    // ended with 9, shows that the file is read afresh and not remembered.
    CProfileStore s;
    s.SetKey("VARKO", "quavio");
    EXPECT_EQ(s.GetInt("data", "Hz", 3), 3) << "missing";
    for (const Case& c : cases) {
        WriteFile(file, c.content);
        EXPECT_EQ(s.GetInt("data", "Hz", 3), 3) << c.what;
        EXPECT_TRUE(s.WriteInt("data", "Hz", 9)) << c.what;
        EXPECT_EQ(s.GetInt("data", "Hz", 3), 9) << c.what;
        EXPECT_EQ(ReadFile(file), c.after) << c.what;
        // Text that makes no sense as settings does not count as damage, so no copy is set aside.
        EXPECT_FALSE(fs::exists(file.string() + ".bad")) << c.what;
    }
}

TEST_F(ProfileStoreTest, DamagedFileKeepsItsIntactLinesAndIsKeptAside) {
    const std::string padding = [] {
        std::string p;
        // A line is 2 + 60 + 1 = 63 bytes, and lines are added until the text passes 1 MiB (1u <<
        // 20). They are comments, so their loss from the rewritten file costs no value.
        while (p.size() <= (1u << 20))
            p += "; " + std::string(60, 'x') + "\n";
        return p;
    }();
    const std::string repeated = [] {
        std::string p;
        // 3u << 19 is 1.5 MiB. The name differs from Hz only in case, so these lines are
        // duplicates of the Hz=5 before them, and the first one is the one that counts.
        while (p.size() <= (3u << 19))
            p += "hz=1\n";
        return p;
    }();
    struct Case {
        const char* what;
        std::string content;
        int hz, retu, cuthi; // read before the write, -1 for the default
        std::string after;   // after writing retu=3
    };
    // Damage costs the line it is in and not its neighbours. In the first case retu is lost and
    // reads as -1, Hz and cuthi survive, and the write adds retu=3 after them. The rewritten files
    // have plain \n endings and no comments. The s suffix keeps the NUL bytes, where a plain
    // literal would be cut short.
    const std::vector<Case> cases = {
        {"one NUL byte in a line", "[data]\nHz=5\nre\0tu=2\ncuthi=7\n"s, 5, -1, 7,
         "[data]\nHz=5\ncuthi=7\nretu=3\n"},
        {"one NUL byte at the end", "[data]\nHz=5\nretu=2\ncuthi=7\n\0"s, 5, 2, 7,
         "[data]\nHz=5\nretu=3\ncuthi=7\n"},
        {"valid, over 1 MiB", "[data]\r\nHz=5\r\n" + padding + "retu=2\r\ncuthi=7\r\n", 5, 2, 7,
         "[data]\nHz=5\nretu=3\ncuthi=7\n"},
        {"over 1 MiB of values that are never read",
         "[data]\nHz=5\n" + repeated + "[other]\nx=1\n[DATA]\nretu=2\n", 5, -1, -1,
         "[data]\nHz=5\nretu=3\n[other]\nx=1\n"},
        {"random bytes in a line", "[data]\nHz=5\nretu=2\x93\x01\xfe\ncuthi=7\n", 5, -1, 7,
         "[data]\nHz=5\ncuthi=7\nretu=3\n"},
        {"random bytes before the section", "\xff\xfe\x07[data]\nHz=5\nretu=2\ncuthi=7\n", 5, 2, 7,
         "[data]\nHz=5\nretu=3\ncuthi=7\n"},
    };
    for (const Case& c : cases) {
        // Each case gets a folder of its own, so the .bad copy of one case cannot turn up in the
        // next one's listing.
        TempDir local;
        EnvGuard env("XDG_CONFIG_HOME", local.str());
        fs::create_directories(local.path() / "VARKO");
        const fs::path file = local.path() / "VARKO" / "quavio.conf";
        WriteFile(file, c.content);
        CProfileStore s;
        s.SetKey("VARKO", "quavio");
        // The reads come before the write, so they show what is recovered from the damaged file
        // itself and not from its repaired version.
        EXPECT_EQ(s.GetInt("data", "Hz", -1), c.hz) << c.what;
        EXPECT_EQ(s.GetInt("data", "retu", -1), c.retu) << c.what;
        EXPECT_EQ(s.GetInt("data", "cuthi", -1), c.cuthi) << c.what;
        EXPECT_TRUE(s.WriteInt("data", "retu", 3)) << c.what;
        EXPECT_EQ(ReadFile(file), c.after) << c.what;
        // The copy must match the damaged input byte for byte. Comparing inside EXPECT_TRUE keeps
        // a mismatch from printing more than a megabyte.
        EXPECT_TRUE(ReadFile(file.string() + ".bad") == c.content) << c.what;
        std::vector<std::string> files = ListFiles(local.path());
        std::sort(files.begin(), files.end());
        // The exact list also shows that no temporary file is left beside the two.
        EXPECT_EQ(files, (std::vector<std::string>{"VARKO/quavio.conf", "VARKO/quavio.conf.bad"}))
            << c.what;
    }
}

TEST_F(ProfileStoreTest, DamagedFilesAreKeptUnderNumberedNames) {
    fs::create_directories(store / "VARKO");
    const fs::path file = FileFor("VARKO/quavio.conf");
    const fs::path bad = FileFor("VARKO/quavio.conf.bad");
    // The length is given because the text holds a NUL: 7 bytes for the section line, 5 for the Hz
    // line and 1 for the NUL make 13.
    const std::string first("[data]\nHz=5\n\0", 13);
    WriteFile(file, first);
    CProfileStore s;
    s.SetKey("VARKO", "quavio");
    // The value is there, but the damaged file is still replaced by a sound one.
    ASSERT_TRUE(s.WriteInt("data", "Hz", 5));
    EXPECT_EQ(ReadFile(file), "[data]\nHz=5\n");
    EXPECT_EQ(ReadFile(bad), first);
    ASSERT_TRUE(s.WriteInt("data", "retu", 2));
    EXPECT_EQ(ReadFile(file), "[data]\nHz=5\nretu=2\n");
    // Each later damage replaces the file again and is kept under the next number, the earlier
    // copies left as they are; beyond five copies a damaged file is repaired but not kept.
    std::vector<std::string> kept = {first};
    // The first copy has the plain .bad name, and rounds 1 to 4 add .bad.1 to .bad.4, which makes
    // five. Rounds 5 and 6 must repair the file and leave those five unchanged.
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
        // The NUL sits in the Hz line, so that line is dropped in the repair while retu survives.
        // The round number makes each damaged text different, so a copy stored under the wrong
        // name is noticed.
        const std::string damaged = "[data]\nHz=\0"s + std::to_string(i) + "\nretu=2\n";
        WriteFile(file, damaged);
        if (i < 5)
            kept.push_back(damaged);
        ASSERT_TRUE(s.WriteInt("data", "cuthi", i));
        EXPECT_EQ(ReadFile(file), "[data]\nretu=2\ncuthi=" + std::to_string(i) + "\n");
        std::vector<std::string> names = {"VARKO/quavio.conf"};
        for (size_t k = 0; k < kept.size(); ++k) {
            // k = 0 gives the name without a number, and k = 3 gives quavio.conf.bad.3.
            const std::string name = "VARKO/quavio.conf.bad" + (k ? "." + std::to_string(k) : "");
            names.push_back(name);
            EXPECT_EQ(ReadFile(FileFor(name)), kept[k]) << name;
        }
        std::vector<std::string> files = ListFiles(store);
        std::sort(files.begin(), files.end());
        // The names were added in sorted order already, so sorting the listing is enough to
        // compare the two.
        EXPECT_EQ(files, names);
    }
}

TEST_F(ProfileStoreTest, FolderOrFifoInPlaceOfTheFileIsNotReplaced) {
    fs::create_directories(store / "VARKO" / "quavio.conf");
    CProfileStore s;
    s.SetKey("VARKO", "quavio");
    EXPECT_EQ(s.GetInt("data", "Hz", 4), 4);
    EXPECT_FALSE(s.WriteInt("data", "Hz", 9));
    EXPECT_TRUE(fs::is_directory(store / "VARKO" / "quavio.conf"));

    fs::create_directories(store / "K");
    // A FIFO has no content to keep, and opening one in the ordinary way waits for the other end,
    // so the store has to recognise it without waiting.
    ASSERT_EQ(::mkfifo((store / "K" / "quavio.conf").c_str(), 0600), 0);
    CProfileStore f;
    f.SetKey("K", "quavio");
    EXPECT_EQ(f.GetInt("data", "Hz", 5), 5); // and does not block
    EXPECT_FALSE(f.WriteInt("data", "Hz", 9));
    EXPECT_TRUE(fs::is_fifo(store / "K" / "quavio.conf"));

    // Nor is what a link leads to, or a loop of links.
    fs::create_directories(store / "L");
    fs::create_symlink(store / "K" / "quavio.conf", store / "L" / "quavio.conf");
    fs::create_directories(store / "M");
    // The link names itself, relative to its own folder, so following it leads round in a loop and
    // reaches no file.
    fs::create_symlink("quavio.conf", store / "M" / "quavio.conf");
    for (const char* key : {"L", "M"}) {
        CProfileStore l;
        l.SetKey(key, "quavio");
        EXPECT_EQ(l.GetInt("data", "Hz", 5), 5) << key;
        EXPECT_FALSE(l.WriteInt("data", "Hz", 9)) << key;
        EXPECT_TRUE(fs::is_symlink(store / key / "quavio.conf")) << key;
    }
    // The write through the link in L must leave the FIFO behind it in place too, not just the
    // link.
    EXPECT_TRUE(fs::is_fifo(store / "K" / "quavio.conf"));
}

// A link at the file's place is followed to a regular file only: a folder, FIFO or device behind
// it (here a device node of the null device's numbers, where the superuser may make one) is
// never replaced, and nothing appears beside it.
TEST_F(ProfileStoreTest, LinkToAnythingButAFileIsNotFollowedForWriting) {
    const fs::path file = FileFor("VARKO/quavio.conf");
    const fs::path behind = sandbox.path() / "behind";
    struct Case {
        const char* what;
        std::function<bool(const fs::path&)> make; // false: cannot be made here
        fs::file_type type;
    };
    const std::vector<Case> cases = {
        {"a folder", [](const fs::path& p) { return fs::create_directory(p); },
         fs::file_type::directory},
        {"a FIFO", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0600) == 0; },
         fs::file_type::fifo},
        {"a device",
         [](const fs::path& p) { return ::mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; },
         fs::file_type::character},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // remove_all deletes a link and not its target, so what the last case left behind is
        // removed separately.
        fs::remove_all(store);
        fs::remove_all(behind);
        fs::create_directories(store / "VARKO");
        // Making a device node needs privileges; where that fails this case is passed over and the
        // others still count.
        if (!c.make(behind))
            continue;
        fs::create_symlink(behind, file);
        CProfileStore s;
        s.SetKey("VARKO", "quavio");
        EXPECT_EQ(s.GetInt("data", "Hz", 4), 4);
        EXPECT_FALSE(s.WriteInt("data", "Hz", 9));
        EXPECT_EQ(fs::symlink_status(behind).type(), c.type);
        EXPECT_TRUE(fs::is_symlink(file));
        // The two entries are config and behind. A third would be a temporary file or a .bad copy
        // written next to the link's target.
        EXPECT_EQ(std::distance(fs::directory_iterator(sandbox.path()), {}), 2)
            << "the store and what the link leads to";
        // The link itself is the one entry allowed here.
        EXPECT_EQ(std::distance(fs::directory_iterator(store / "VARKO"), {}), 1);
    }
}

TEST_F(ProfileStoreTest, UnreadableFileIsNotReplacedValueByValue) {
    const fs::path file = FileFor("VARKO/quavio.conf");
    // Write permission without read is the harder case: the file could be overwritten although its
    // present content is unknown.
    for (fs::perms mode : {fs::perms::none, fs::perms::owner_write}) {
        fs::remove_all(store);
        fs::create_directories(store / "VARKO");
        WriteFile(file, "[data]\nHz=5\nretu=2\n");
        fs::permissions(file, mode);
        // Taken before the identity changes. Handing the file to nobody later alters neither its
        // inode nor its permission bits, so the comparison at the end still holds.
        const FileState before = StateOf(file);
        {
            // The whole sandbox is handed over, so the folders are writable for the new identity
            // and the file's own mode is what stands in the way.
            AsOrdinaryUser user(sandbox.path());
            if (!user.ok())
                GTEST_SKIP() << "runs as the superuser and cannot take another identity";
            // What the program does at every start: read the record, write it back.
            CProfileStore s;
            s.SetKey("VARKO", "quavio");
            // The defaults passed are 1 for retu and 0 for the rest, and they must come back
            // because the stored values 5 and 2 cannot be read.
            for (const std::string& name : kRecordNames)
                EXPECT_EQ(s.GetInt("data", name.c_str(), name == "retu" ? 1 : 0),
                          name == "retu" ? 1 : 0)
                    << name;
            // If an unreadable file were taken for an empty one, these writes would replace the
            // stored record with zeros one value at a time.
            for (const std::string& name : kRecordNames)
                EXPECT_FALSE(s.WriteInt("data", name.c_str(), 0)) << name;
        }
        // The inner block has ended, so the original identity is back and StateOf can change the
        // mode and read the file.
        EXPECT_EQ(StateOf(file), before);
        EXPECT_EQ(ListFiles(store), std::vector<std::string>{"VARKO/quavio.conf"});
    }
}

TEST_F(ProfileStoreTest, FileWithoutWritePermissionIsLeftAsItIs) {
    const fs::path file = FileFor("VARKO/quavio.conf");
    const fs::path elsewhere = sandbox.path() / "pinned.conf";
    struct Case {
        const char* what;
        std::string content;
        bool throughLink; // the settings file is a link to a read-only file elsewhere
    };
    const std::vector<Case> cases = {
        {"sound", "[data]\nHz=5\n", false},
        {"damaged", "[data]\nHz=5\n\0"s, false},
        {"through a link", "[data]\nHz=5\n", true},
    };
    // As the user that runs the tests (the superuser too, whom access() lets write anything),
    // then as an ordinary user.
    for (bool ordinary : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(ordinary ? "as an ordinary user" : "as this user");
            fs::remove_all(store);
            fs::remove(elsewhere);
            fs::create_directories(store / "VARKO");
            // The permissions, the state and the .bad check all concern the file that holds the
            // content, which in the linked case is the target and not the link.
            const fs::path real = c.throughLink ? elsewhere : file;
            WriteFile(real, c.content);
            if (c.throughLink)
                fs::create_symlink(elsewhere, file);
            // Mode 0440: readable, but with no write bit for anyone. The folder stays writable, so
            // replacing the file by a rename would still be possible and has to be refused on
            // account of the mode.
            fs::permissions(real, fs::perms::owner_read | fs::perms::group_read);
            const FileState before = StateOf(real);
            {
                // The optional takes the other identity in the second pass alone, and gives it
                // back at the end of this block, before the state is compared.
                std::optional<AsOrdinaryUser> user;
                if (ordinary && !user.emplace(sandbox.path()).ok())
                    GTEST_SKIP() << "runs as the superuser and cannot take another identity";
                CProfileStore s;
                s.SetKey("VARKO", "quavio");
                EXPECT_EQ(s.GetInt("data", "Hz", -1), 5) << c.what;
                // Storing the value that is already there succeeds because nothing needs writing.
                // This holds for the damaged file as well, which stays unrepaired here.
                EXPECT_TRUE(s.WriteInt("data", "Hz", 5)) << c.what << ": already stored";
                EXPECT_FALSE(s.WriteInt("data", "Hz", 6)) << c.what;
                EXPECT_FALSE(s.WriteInt("data", "retu", 2)) << c.what;
                EXPECT_EQ(s.GetInt("data", "Hz", -1), 5) << c.what;
            }
            // The content is part of the state, so the damaged file must still contain its NUL
            // byte.
            EXPECT_EQ(StateOf(real), before) << c.what;
            EXPECT_EQ(fs::is_symlink(file), c.throughLink) << c.what;
            EXPECT_FALSE(fs::exists(real.string() + ".bad")) << c.what;
        }
}

TEST_F(ProfileStoreTest, LinkAtTheFilesPlaceIsFollowed) {
    const fs::path file = FileFor("VARKO/quavio.conf");
    const fs::path dotfiles = sandbox.path() / "dotfiles";
    const fs::path target = dotfiles / "quavio.conf";
    struct Case {
        const char* what;
        std::string link;                  // the link's text
        std::string middle;                // when set: file -> middle link -> target
        std::optional<std::string> before; // the target's content; nullopt: missing
        std::string after;
    };
    const std::vector<Case> cases = {
        {"absolute", target.string(), "", "; mine\n[data]\nHz=5\n", "; mine\n[data]\nHz=6\n"},
        {"relative", "../../dotfiles/quavio.conf", "", "[data]\nHz=5\n", "[data]\nHz=6\n"},
        {"chain", (sandbox.path() / "middle").string(), "dotfiles/quavio.conf", "[data]\nHz=5\n",
         "[data]\nHz=6\n"},
        {"to a missing file", target.string(), "", std::nullopt, "[data]\nHz=6\n"},
        {"to a damaged file", target.string(), "", "[data]\nHz=5\n\0"s, "[data]\nHz=6\n"},
    };
    for (const Case& c : cases) {
        fs::remove_all(store);
        fs::remove_all(dotfiles);
        fs::remove(sandbox.path() / "middle");
        fs::create_directories(store / "VARKO");
        fs::create_directories(dotfiles);
        fs::path oldName = sandbox.path() / "old";
        fs::remove(oldName);
        // With no content given the target stays missing and the link dangles; the write must then
        // create the file at the link's destination.
        if (c.before) {
            WriteFile(target, *c.before);
            // Mode 0640 differs from the 0600 of a newly made file, so the check below can tell
            // whether a replacement took over the old permissions.
            fs::permissions(target,
                            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
            // A second name for the old target: an in-place rewrite would change it too.
            fs::create_hard_link(target, oldName);
        }
        // A relative link is resolved from the folder it lies in: from config/VARKO,
        // ../../dotfiles leads to dotfiles in the sandbox.
        fs::create_symlink(c.link, file);
        // The middle link lies in the sandbox itself, so its text dotfiles/quavio.conf starts from
        // there.
        if (!c.middle.empty())
            fs::create_symlink(c.middle, sandbox.path() / "middle");
        CProfileStore s;
        s.SetKey("VARKO", "quavio");
        EXPECT_EQ(s.GetInt("data", "Hz", -1), c.before ? 5 : -1) << c.what;
        EXPECT_TRUE(s.WriteInt("data", "Hz", 6)) << c.what;
        EXPECT_EQ(s.GetInt("data", "Hz", -1), 6) << c.what;
        EXPECT_TRUE(fs::is_symlink(file)) << c.what;
        // The link keeps its text as written; a relative one must not come back as an absolute
        // path.
        EXPECT_EQ(fs::read_symlink(file).string(), c.link) << c.what;
        EXPECT_EQ(ReadFile(target), c.after) << c.what;
        if (c.before) {
            // The old content under the second name shows that the target was replaced by a new
            // file and not rewritten in place.
            EXPECT_EQ(ReadFile(oldName), *c.before) << c.what;
            EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
                << c.what;
        }
        std::vector<std::string> files = ListFiles(dotfiles), expected = {"quavio.conf"};
        // The copy of a damaged file belongs beside the real file, in dotfiles, and not beside the
        // link.
        if (c.what == "to a damaged file"s)
            expected.push_back("quavio.conf.bad");
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, expected) << c.what;
        // Beside the link nothing appears.
        EXPECT_EQ(std::distance(fs::directory_iterator(store / "VARKO"), {}), 1) << c.what;
    }
}

TEST_F(ProfileStoreTest, KeyNamesStayBelowTheStore) {
    struct Case {
        const char* key;
        const char* file; // relative to the store; nullptr: refused
    };
    // Both kinds of slash separate folders, and empty or "." parts are dropped, so an absolute
    // path ends up below the store. A ".." part refuses the key even where the result would stay
    // inside, as in a/../b, while "..." is an ordinary name.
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
        // The store lies two folders down, so a key that climbed one or two levels would still
        // write inside local, where the listing finds it.
        fs::path localStore = local.path() / "deep" / "config";
        EnvGuard env("XDG_CONFIG_HOME", localStore.string());
        CProfileStore s;
        s.SetKey(c.key, "quavio");
        BOOL written = s.WriteInt("data", "Hz", 1);
        std::vector<std::string> files = ListFiles(local.path());
        if (c.file) {
            EXPECT_TRUE(written) << c.key;
            EXPECT_EQ(files, std::vector<std::string>{std::string("deep/config/") + c.file})
                << c.key;
            EXPECT_EQ(s.GetInt("data", "Hz", 0), 1) << c.key;
        } else {
            EXPECT_FALSE(written) << c.key;
            EXPECT_TRUE(files.empty()) << c.key;
            // A refused key leaves the store without a path, and it then behaves like one that was
            // never set: defaults for reads, FALSE for writes.
            EXPECT_TRUE(s.GetFilePath().empty()) << c.key;
            EXPECT_EQ(s.GetInt("data", "Hz", 6), 6) << c.key;
        }
    }
}

TEST_F(ProfileStoreTest, ApplicationNameMustBeOneFileName) {
    // The application name is stricter than the key: a\b is split into folders as a key but
    // refused here, because this name becomes a single file name.
    for (const char* app : {"", ".", "..", "../x", "a/b", "a\\b"}) {
        CProfileStore s;
        s.SetKey("VARKO", app);
        EXPECT_FALSE(s.WriteInt("data", "Hz", 1)) << app;
    }
    // The refusal comes before any folder is made, so not even the store folder exists.
    EXPECT_FALSE(fs::exists(store));
}

TEST_F(ProfileStoreTest, StoreFolderFollowsXdgRulesAtSetKey) {
    TempDir home;
    // HOME points to a temporary folder, so the fallback path is predictable and does not depend
    // on the user's own settings folder.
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
    // Both inner guards have ended, so the fixture's XDG_CONFIG_HOME applies again and decides the
    // path.
    CProfileStore s;
    s.SetKey("VARKO", "quavio");
    EXPECT_EQ(s.GetFilePath(), (store / "VARKO" / "quavio.conf").string());
}

TEST_F(ProfileStoreTest, NamesThatWouldNotReadBackAreRefused) {
    CProfileStore s;
    s.SetKey("VARKO", "quavio");
    // These names would change meaning in the file: the first = ends the name, a line break ends
    // the line, ] ends the section header, and [x] looks like a header itself. Empty and null
    // names have nothing to be found by.
    EXPECT_FALSE(s.WriteInt("data", "a=b", 1));
    EXPECT_FALSE(s.WriteInt("data", "a\nb", 1));
    EXPECT_FALSE(s.WriteInt("da]ta", "a", 1));
    EXPECT_FALSE(s.WriteInt("data", "", 1));
    EXPECT_FALSE(s.WriteInt("data", "[x]", 1));
    EXPECT_FALSE(s.WriteInt(nullptr, "a", 1));
    EXPECT_FALSE(fs::exists(store / "VARKO" / "quavio.conf"));
}

TEST_F(ProfileStoreTest, UnsetStoreGivesDefaultsAndRefusesWrites) {
    // SetKey is not called, so there is no file to read or write.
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
    // Both names share one inode. Replacing the file by a rename gives its name a new inode and
    // leaves the old content under this one.
    fs::create_hard_link(file, oldLink);
    CProfileStore s;
    s.SetKey("VARKO", "quavio");
    ASSERT_TRUE(s.WriteInt("data", "Hz", 6));
    ASSERT_TRUE(s.WriteInt("data", "retu", 2));
    EXPECT_EQ(ReadFile(oldLink), before);
    // A sound file keeps its comment, its foreign section and its \r\n endings, and the added retu
    // line takes the same ending. A damaged file, by contrast, is rebuilt with plain \n.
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
    // A rewrite puts a new file in place and so would normally change the inode; the same number
    // means that the second write left the file alone.
    EXPECT_EQ(a.st_ino, b.st_ino);
}

TEST_F(ProfileStoreTest, ConcurrentWritersLoseNoValue) {
    // Each writer updates its own values one at a time, as two running programs would.
    constexpr int kWriters = 4, kValues = 20;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([w] {
            // Each thread has a store object of its own, so the writers share nothing but the file
            // and must be kept apart through it. Without that, two could read the same text and
            // the later replacement would drop the earlier one's value.
            CProfileStore s;
            s.SetKey("VARKO", "quavio");
            for (int i = 0; i < kValues; ++i)
                s.WriteInt("data", ("w" + std::to_string(w) + "_" + std::to_string(i)).c_str(),
                           w * 100 + i);
        });
    // The reading starts after the last writer has finished, so a missing value is a lost one and
    // not a late one.
    for (auto& t : writers)
        t.join();
    CProfileStore s;
    s.SetKey("VARKO", "quavio");
    // All 4 * 20 = 80 values must be there. Each tells its writer and its turn: writer 2 stores
    // 205 under w2_5, so a mixed-up value shows as well as a missing one.
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kValues; ++i)
            EXPECT_EQ(
                s.GetInt("data", ("w" + std::to_string(w) + "_" + std::to_string(i)).c_str(), -1),
                w * 100 + i);
}

} // namespace
