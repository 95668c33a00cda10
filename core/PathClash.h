// Where a path to be written leads, and whether the files of one run name the same file.
#pragma once

#include <string>
#include <sys/stat.h>
#include <vector>

// The folder part of a path ("." without one, "/" for the root's files) and its last component.
std::string PathFolder(const std::string& path);
std::string PathLeaf(const std::string& path);

// The end of a path's chain of symbolic links.
struct PathTarget {
    enum Kind {
        Regular, // an existing regular file, at path
        Missing, // nothing there yet (also a dangling link's target): creating path makes it
        Special, // not a regular file (a pipe, a device, a folder) or a link made by /proc
        Error,   // the path cannot be followed; errno tells why
    };
    Kind kind = Error;
    std::string path;  // the last link's target (path itself when it is no link)
    struct stat st {}; // for Regular; for a descriptor of this process, the file it has open
    int fd = -1;       // the descriptor of this process that path stands for, or -1
};

// The descriptor of this process that path stands for (/proc/self/fd/N, /proc/thread-self/fd/N,
// /proc/<this process>/fd/N, /dev/fd/N, /dev/stdin, /dev/stdout, /dev/stderr), else -1.
int PathDescriptor(const std::string& path);

// Follows the symbolic links that end path, one by one, as an open for writing would. A link of
// /proc (such as /dev/stdout, /proc/self/fd/N) is Special: it stands for an open file, not a name;
// for a descriptor of this process, st is that file's (fstat), and a closed one is an Error
// (EBADF).
PathTarget FollowPath(const char* path);

// Two paths of one run that name the same file: the input (index kClashInput) or a table, and a
// later table (an index into the table list).
constexpr int kClashInput = -1;
struct PathClash {
    bool found = false;
    int first = kClashInput;
    int second = 0;
};

// The first clash among the input file and the outputs of a run (empty paths are not written).
// The same file is the same device and inode (through symbolic or hard links, and through an open
// descriptor: /proc/self/fd/N, /dev/fd/N, /dev/stdin, /dev/stdout); a path not there yet clashes
// with the same path after its folder is resolved. Pipes, devices and the like are never a clash:
// writing them destroys no file.
PathClash FindPathClash(const std::string& input, const std::vector<std::string>& tables);
