// The clash check of a run's paths: a table that names the input file or another table, through
// links and path spellings; and where an output path leads.
#include "PathClash.h"

#include "../TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace quavio::test;
namespace fs = std::filesystem;

namespace {

// One run's paths and the clash expected for them. When found is true, first is kClashInput or the
// index of a table and second is the index of the table that clashes with it. When found is false
// the two numbers are not compared, so such rows just carry 0, 0.
struct ClashCase {
    const char* what;
    std::string input;
    std::vector<std::string> tables; // relative to the folder unless absolute or empty
    bool found;
    int first, second;
};

// Checks the clash found for each case.
void ExpectClashes(const std::vector<ClashCase>& cases, const std::vector<PathClash>& found) {
    // The results are matched to the cases by index, so found must hold one entry per case in the
    // same order, as FindClashes builds it.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const ClashCase& c = cases[i];
        SCOPED_TRACE(c.what);
        EXPECT_EQ(found[i].found, c.found);
        if (c.found) {
            EXPECT_EQ(found[i].first, c.first);
            EXPECT_EQ(found[i].second, c.second);
        }
    }
}

// The clash of each case, its relative paths taken in folder d.
std::vector<PathClash> FindClashes(const fs::path& d, const std::vector<ClashCase>& cases) {
    // An empty path stays empty: joined to d it would become the folder's own path instead of
    // meaning that no table is written. The join does not tidy the spelling, so
    // "./sub/../wave.txt" reaches FindPathClash with its dots still in it.
    auto at = [&](const std::string& p) {
        return p.empty() || p.front() == '/' ? p : (d / p).string();
    };
    std::vector<PathClash> found;
    for (const ClashCase& c : cases) {
        std::vector<std::string> tables;
        for (const std::string& t : c.tables)
            tables.push_back(at(t));
        // Empty tables are passed on too, so the indexes in the result are positions in the case's
        // own list.
        found.push_back(FindPathClash(at(c.input), tables));
    }
    return found;
}

} // namespace

TEST(PathClash, CasesOfOneRun) {
    TempDir dir;
    const fs::path d = dir.path();
    WriteFile(d / "wave.txt", "1\n2\n");
    WriteFile(d / "other.txt", "3\n");
    fs::create_directory(d / "sub");
    fs::create_symlink("wave.txt", d / "link.txt");
    // A hard link has no target to follow: its path differs from wave.txt, and just the identity
    // of the file shows that both are one.
    fs::create_hard_link(d / "wave.txt", d / "hard.txt");
    fs::create_directory_symlink("sub", d / "subLink");
    // new.d is not created, so there is no file whose identity could be compared. The clash has to
    // come from the path the link leads to.
    fs::create_symlink("new.d", d / "dangling");
    // The last two numbers are positions in the table list, counting empty entries: "other.txt",
    // "", "./other.txt" gives 0 and 2. In the row with "a.d", "a.d", "wave.txt" both the pair 0, 1
    // and the input with table 2 clash. The pair is expected, because it is complete at table 1,
    // before table 2 is reached.
    const std::vector<ClashCase> cases = {
        {"the input itself", "wave.txt", {"wave.txt", "", ""}, true, kClashInput, 0},
        {"the input spelt with ./ and ../", "wave.txt", {"a.d", "./sub/../wave.txt", ""}, true,
         kClashInput, 1},
        {"a symbolic link to the input", "wave.txt", {"a.d", "b.d", "link.txt"}, true,
         kClashInput, 2},
        {"the input given through a link", "link.txt", {"wave.txt", "", ""}, true, kClashInput,
         0},
        {"a hard link of the input", "wave.txt", {"hard.txt", "", ""}, true, kClashInput, 0},
        {"two tables, one existing file", "wave.txt", {"other.txt", "", "./other.txt"}, true, 0,
         2},
        {"two tables, one new path", "wave.txt", {"x.d", "sub/../x.d", "y.d"}, true, 0, 1},
        {"new paths through a linked folder", "wave.txt", {"", "subLink/n.d", "sub/n.d"}, true, 1,
         2},
        {"new paths in a missing folder", "wave.txt", {"no/a/../t.d", "no/./t.d", ""}, true, 0, 1},
        {"a dangling link and its target", "wave.txt", {"new.d", "dangling", ""}, true, 0, 1},
        {"a missing input and a table of its path", "gone.txt", {"a.d", "./gone.txt", ""}, true,
         kClashInput, 1},
        {"the earliest clash is named", "wave.txt", {"a.d", "a.d", "wave.txt"}, true, 0, 1},
        {"distinct paths", "wave.txt", {"a.d", "sub/a.d", "other.txt"}, false, 0, 0},
        {"empty paths are not written", "wave.txt", {"", "", ""}, false, 0, 0},
        {"a new path beside the input's name", "wave.txt", {"wave.txt.d", "", ""}, false, 0, 0},
        {"devices are shared harmlessly", "wave.txt", {"/dev/null", "/dev/null", ""}, false, 0, 0},
    };
    ExpectClashes(cases, FindClashes(d, cases));
}

// Restores a standard descriptor that a test has pointed elsewhere.
class StandardDescriptor {
public:
    // The members are initialised before the body runs, so m_saved duplicates the original
    // descriptor before dup2 replaces it. The other way round, the destructor would restore the
    // replacement.
    StandardDescriptor(int fd, int to) : m_fd(fd), m_saved(dup(fd)) { dup2(to, fd); }
    // The dup2 puts the original back under its number and drops the replacement from it. The
    // saved copy is then surplus and is closed, so nothing leaks.
    ~StandardDescriptor() {
        dup2(m_saved, m_fd);
        close(m_saved);
    }

private:
    int m_fd, m_saved;
};

// Paths that stand for a descriptor of the process (/proc/self/fd/N, /dev/fd/N, /dev/stdin,
// /dev/stdout) name the file it has open: a regular one clashes as its own name would.
TEST(PathClash, DescriptorsNameTheFileTheyHaveOpen) {
    TempDir dir;
    const fs::path d = dir.path();
    WriteFile(d / "wave.txt", "1\n2\n");
    WriteFile(d / "other.txt", "3\n");
    fs::create_symlink("wave.txt", d / "link.txt");
    const int wave = open((d / "wave.txt").c_str(), O_RDONLY);
    // Opened for reading and writing because it takes the place of standard output below.
    const int other = open((d / "other.txt").c_str(), O_RDWR);
    int pipeFds[2];
    ASSERT_GE(wave, 0);
    ASSERT_GE(other, 0);
    ASSERT_EQ(pipe(pipeFds), 0);
    // Descriptor numbers are known only at run time, so the paths are put together here. The pipe
    // is named by its write end.
    const std::string w = std::to_string(wave), o = std::to_string(other),
                      p = std::to_string(pipeFds[1]), pid = std::to_string(getpid());
    // Building the table makes strings and opens nothing. The rows with /dev/stdin, /dev/stdout
    // and /proc/self/fd/0 hold just while descriptors 0 and 1 are redirected, which is when
    // FindClashes runs.
    const std::vector<ClashCase> cases = {
        {"the input's descriptor as a table",
         "wave.txt",
         {"/proc/self/fd/" + w, "", ""},
         true,
         kClashInput,
         0},
        {"the input's descriptor through /dev/fd",
         "wave.txt",
         {"", "/dev/fd/" + w, ""},
         true,
         kClashInput,
         1},
        {"the input's descriptor by the process id",
         "wave.txt",
         {"", "", "/proc/" + pid + "/fd/" + w},
         true,
         kClashInput,
         2},
        {"the input given by its descriptor",
         "/dev/fd/" + w,
         {"a.d", "link.txt", ""},
         true,
         kClashInput,
         1},
        {"a regular standard input and a table of its file",
         "/proc/self/fd/0",
         {"wave.txt", "", ""},
         true,
         kClashInput,
         0},
        {"/dev/stdin as input", "/dev/stdin", {"a.d", "b.d", "link.txt"}, true, kClashInput, 2},
        {"standard output that is another table's file",
         "wave.txt",
         {"other.txt", "/dev/stdout", ""},
         true,
         0,
         1},
        {"one file through two descriptor paths",
         "wave.txt",
         {"/proc/self/fd/" + o, "", "/dev/fd/" + o},
         true,
         0,
         2},
        {"a pipe through two descriptor paths",
         "wave.txt",
         {"/proc/self/fd/" + p, "/dev/fd/" + p, ""},
         false,
         0,
         0},
        {"descriptors of other files", "wave.txt", {"/dev/fd/" + o, "a.d", ""}, false, 0, 0},
    };
    std::vector<PathClash> found;
    {
        // Standard input and output are the input file and the other file meanwhile (checked
        // after, so that a failure's text is not written to the other file).
        std::fflush(stdout);
        // The flush must come before this line: text still buffered for the real standard output
        // could otherwise end up in other.txt. Both descriptors are restored at the end of the
        // block.
        const StandardDescriptor in(0, wave), out(1, other);
        found = FindClashes(d, cases);
    }
    ExpectClashes(cases, found);
    for (int fd : {wave, other, pipeFds[0], pipeFds[1]})
        close(fd);
}

TEST(PathClash, FollowPathEndsAtTheFileAnOpenWouldWrite) {
    TempDir dir;
    const fs::path d = dir.path();
    WriteFile(d / "real.txt", "x\n");
    fs::create_symlink("real.txt", d / "one");
    // This link's target is absolute and that of "one" is relative, so following "two" takes both
    // kinds of step: two, one, real.txt.
    fs::create_symlink(d / "one", d / "two");
    fs::create_symlink("sub/new.txt", d / "dangling");
    fs::create_symlink("loop", d / "loop");
    // With sub in place, the dangling link's target lacks its last name and nothing more.
    fs::create_directory(d / "sub");

    PathTarget t = FollowPath((d / "two").c_str());
    EXPECT_EQ(t.kind, PathTarget::Regular);
    EXPECT_EQ(t.path, (d / "real.txt").string());

    t = FollowPath((d / "dangling").c_str());
    EXPECT_EQ(t.kind, PathTarget::Missing);
    // The relative target sub/new.txt is taken from the folder that holds the link, not from the
    // working directory.
    EXPECT_EQ(t.path, (d / "sub/new.txt").string());

    EXPECT_EQ(FollowPath((d / "new.txt").c_str()).kind, PathTarget::Missing);
    // A folder exists but is no regular file, so it is classed with the devices.
    EXPECT_EQ(FollowPath((d / "sub").c_str()).kind, PathTarget::Special);
    EXPECT_EQ(FollowPath("/dev/null").kind, PathTarget::Special);

    // Cleared first, so that ELOOP can only come from the call on the link that names itself.
    errno = 0;
    EXPECT_EQ(FollowPath((d / "loop").c_str()).kind, PathTarget::Error);
    EXPECT_EQ(errno, ELOOP);
    // The path goes through a regular file as if it were a folder. That is an error and not
    // Missing, since no file could be created there.
    EXPECT_EQ(FollowPath((d / "real.txt/x").c_str()).kind, PathTarget::Error);
    EXPECT_EQ(FollowPath("").kind, PathTarget::Error);
    EXPECT_EQ(FollowPath(nullptr).kind, PathTarget::Error);

    // A link of /proc stands for an open file, whatever it names: it is not followed.
    const int fd = open((d / "real.txt").c_str(), O_RDONLY);
    // The descriptor must stay open through the loop. The same file is Regular by its own name but
    // Special through its descriptor.
    ASSERT_GE(fd, 0);
    for (const std::string& p : {"/proc/self/fd/" + std::to_string(fd),
                                 "/dev/fd/" + std::to_string(fd), std::string("/dev/stdout")}) {
        SCOPED_TRACE(p);
        EXPECT_EQ(FollowPath(p.c_str()).kind, PathTarget::Special);
    }
    // No file is opened between this close and the checks below, so the number stays unused and
    // the two paths name a closed descriptor.
    close(fd);
    // A closed descriptor is a closed descriptor, not a missing file.
    for (const std::string& p :
         {"/proc/self/fd/" + std::to_string(fd), "/dev/fd/" + std::to_string(fd)}) {
        SCOPED_TRACE(p);
        errno = 0;
        EXPECT_EQ(FollowPath(p.c_str()).kind, PathTarget::Error);
        // Looking up a closed number under /proc/self/fd fails with ENOENT, as a missing file
        // does, so FollowPath has to tell the two apart and set EBADF itself.
        EXPECT_EQ(errno, EBADF);
    }
}
