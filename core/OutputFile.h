// The one writer of every file the programs write (tables, pictures, the view's exports,
// settings): a regular or new file is written to a temporary file in its folder and takes its
// name only when every write and the close succeeded; a device, pipe, terminal or open file of
// /proc is written directly and never replaced.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

struct PathTarget;

class COutputFile {
public:
    COutputFile() = default;
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;
    // An open file that was not committed is abandoned.
    ~COutputFile();

    // The run's stop flag: a wait for a FIFO's reader ends when it is not 0. Without one the
    // wait lasts until a reader comes, as a blocking open would.
    void SetStopFlag(const std::atomic<int>* stop) { m_pStop = stop; }
    // Asked when the stop flag is set while a write waits for room in a pipe, FIFO, socket or
    // terminal: true ends the write (WasStopped), false waits on. Without one the flag stops.
    void SetStopTest(std::function<bool()> test) { m_stopTest = std::move(test); }
    // The permission bits of a new file, less the umask (0666 unless set).
    void SetNewMode(unsigned mode) { m_nNewMode = mode; }
    // Settings files: synced to the disk before they take their name, and only ever written
    // through a temporary file (a device, pipe or folder at the path is refused with EINVAL,
    // a folder that takes no new file fails).
    void SetSettingsFile(bool settings) { m_bSettings = settings; }
    // Written only through a temporary file, nothing at the path touched before Commit: a
    // device, pipe or folder there, or a folder that takes no new file, is refused (EINVAL,
    // EISDIR, or the folder's error) instead of being opened or written in place.
    void SetTemporaryOnly(bool only) { m_bTemporaryOnly = only; }

    // Opens path for writing: false with errno on failure (EINTR, with WasStopped, when the
    // stop flag ended the wait for a FIFO's reader). A regular file that may not be written
    // is refused although its folder would take a new one; a regular file whose folder takes
    // no new file is written in place.
    bool Open(const char* path);
    bool IsOpen() const { return m_fd >= 0; }
    // The descriptor of the open file, for a caller's own stream (through dup).
    int Fd() const { return m_fd; }
    // True when the open file is the path itself (a device, a pipe...), not a temporary file.
    bool IsDirect() const { return m_fd >= 0 && !m_bTemporary; }
    // True when the last Open, or a write since, was ended by the stop flag.
    bool WasStopped() const { return m_bStopped; }
    // True when the open file is a pipe, FIFO, socket or terminal: its writes wait for room
    // in slices that look at the stop flag (a regular file's or a device's are plain writes).
    bool WaitsForRoom() const { return m_fd >= 0 && m_bWaits; }
    // Writes every byte of data; false with errno at the first failure (EINTR, with
    // WasStopped, when a stop ended a wait for room; every later write then fails at once).
    bool Write(const void* data, std::size_t size);
    // Closes the file; a temporary file then takes the path's name. True only when the close
    // (and the sync) succeeded and the file took its name; on false errno tells why and the
    // previous file of that name is untouched.
    bool Commit();
    // Closes the file without placing it: a temporary file is removed (a file written
    // directly keeps what reached it).
    void Abandon();

    // Open, one write and Commit: the whole of data at path, or the previous file left.
    bool WriteWhole(const char* path, const void* data, std::size_t size);

    // Tests only: false writes through a named temporary file, as on a file system without
    // unnamed ones.
    static void UseUnnamedTemporaries(bool use);

private:
    bool OpenTemporary(const PathTarget& target);
    bool OpenDirect(const char* path, bool create);
    bool Place(int unnamed);
    // Until the open pipe (or the like) takes bytes again: false with errno when a stop ended
    // the wait (EINTR) or the wait failed.
    bool WaitForRoom();
    // Forgets the temporary file, removing it while it has a name of its own.
    void Discard();

    const std::atomic<int>* m_pStop = nullptr;
    std::function<bool()> m_stopTest;
    unsigned m_nNewMode = 0666;
    bool m_bSettings = false;
    bool m_bTemporaryOnly = false;
    bool m_bStopped = false;
    int m_fd = -1;
    int m_nFolder = -1;        // the folder the file goes to, while a temporary file is open
    std::string m_strName;     // the file's name in that folder
    std::string m_strTemp;     // the named temporary file's name; empty for an unnamed one
    bool m_bTemporary = false; // the open file is a temporary file, not the path itself
    bool m_bWaits = false;     // written without blocking, waiting for room in slices
};
