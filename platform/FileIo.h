// Whole-file reading with a defined result for anything at the path, and atomic replacement.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quavio {

enum class FileReadResult {
    Ok,       // a regular file, read whole
    Missing,  // nothing at the path
    Unusable, // not a regular file, unreadable or larger than the limit
};

// Reads the regular file at path into text; never blocks on a FIFO or device.
FileReadResult ReadWholeFile(const std::string& path, std::string& text, std::size_t maxBytes);

// Replaces the file at path by data through the output writer (COutputFile): a temporary file
// beside it (after the path's links), fsync, linked into place, fsync of the folder. An existing
// regular file keeps its owner and permission bits; a new one gets newMode less the umask.
// Anything but a regular file at the path (a device, FIFO, folder) is left alone: false, errno
// EINVAL (EISDIR for a folder).
bool WriteFileAtomically(const std::string& path, std::string_view data, unsigned newMode);

// Creates the folder and its missing parents (each with mode), succeeding when it exists.
bool MakeFolders(const std::string& path, unsigned mode);

} // namespace quavio
