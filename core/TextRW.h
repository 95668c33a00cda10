// One text file at a time, opened for writing or for reading through a C stream.
#pragma once

#include <cstdio>
#include <string>

class CTextRW {
public:
    CTextRW() = default;
    CTextRW(const CTextRW&) = delete;
    CTextRW& operator=(const CTextRW&) = delete;
    virtual ~CTextRW();

    // Opens path with mode "w" (created or emptied); null on failure.
    virtual FILE* OpenWrite(const char* path);
    // Writes text unchanged when a file is open; write errors are not reported.
    virtual void WriteString(const char* text);
    // Opens path with mode "r"; null on failure, also for a directory.
    virtual FILE* OpenRead(const char* path);
    virtual FILE* GetFile();
    // The next byte of the open stream (0 to 255) or EOF; only while a file is open.
    virtual int GetChar();
    virtual void Close();

protected:
    FILE* Open(const char* path, const char* mode);

    FILE* m_fp = nullptr;
    std::string m_strPath;
};
