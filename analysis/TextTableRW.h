// The result-table writer: one table at a time through a stream with a large buffer, and the
// errors on which a table's completeness depends (write errors, a failing close).
#pragma once

#include "TextRW.h"

#include <cstddef>
#include <memory>

class CTextTableRW : public CTextRW {
public:
    CTextTableRW() = default;
    ~CTextTableRW() override;

    // Opens the table with a 1 MiB stream buffer, so that a cell costs a copy, not a call.
    FILE* OpenWrite(const char* path) override;
    void WriteString(const char* text) override;
    // Writes length bytes of text; the stream is used by one thread only.
    void WriteText(const char* text, std::size_t length);
    // True once a write to the open table has failed.
    bool HasError() const;
    // Closes the table; true when no write failed and the close itself succeeded, so that
    // every byte reached the file. False when no file was open.
    bool CloseChecked();

private:
    std::unique_ptr<char[]> m_buffer;
};
