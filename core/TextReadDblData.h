// Reads a whitespace-separated text file of numbers: its line count, its column count and the
// values of one column.
#pragma once

#include "TextRW.h"

#include <cstdint>
#include <memory>

struct TextScanSummary;

class CTextReadDblData : public CTextRW {
public:
    CTextReadDblData();
    ~CTextReadDblData() override;

    // Seeks the open stream to its start; the fseek result (-1 when no file is open).
    virtual int Rewind();
    // Stores in out the values of the 1-based column of the stream of numbers cut into rows of
    // m_nColumns values, at most count of them. Always 1.
    virtual int ReadColumn(double* out, int column, int count);
    // Total number of values divided by m_nLines; 1 when every item was a number.
    virtual int CountColumns(int* columns);
    // Number of newline characters; 1 when there is at least one (and at most INT_MAX).
    virtual int CountLines(int* lines);

protected:
    int m_nLines = 0;
    int m_nColumns = 0;

private:
    // What the line-count pass learnt about the open file, so that the value count and the
    // column values need not read it again.
    std::unique_ptr<TextScanSummary> m_pScan;
};
