// The table columns' descriptors: each table numbered from 1, one value name and one label a
// column, and each column's cells written as its descriptor says.
#include <gtest/gtest.h>

#include <set>

#include "../RunHarness.h"

using namespace quavio::test;

namespace {

TEST(TableColumns, EachTableIsNumberedFromOneWithItsOwnNamesAndLabels) {
    const std::pair<ColumnTable, int> shapes[] = {
        {ColumnTable::Spectrum, 11}, {ColumnTable::Inverse, 3}, {ColumnTable::AutoCorr, 3}};
    std::set<std::string> keys;
    for (const auto& [table, count] : shapes) {
        ASSERT_EQ(ColumnsOf(table), count);
        for (int i = 1; i <= count; ++i) {
            const ColumnInfo& c = Describe(ColumnOf(table, i));
            EXPECT_EQ(c.table, table);
            EXPECT_EQ(c.number, i);
            // The label begins with the column's number, as the dialog's checkbox does.
            EXPECT_EQ(std::string(c.header).rfind(std::to_string(i) + ".", 0), 0u) << c.header;
            EXPECT_TRUE(keys.insert(c.recordKey).second) << c.recordKey;
        }
    }
    EXPECT_EQ(kColumnCount, 17);
    EXPECT_EQ(kMaxRowCells, kFftColumns);
}

// A run with one column of every table ticked writes each of its cells in the descriptor's
// form: a whole number in 18 places, or a real number in the exponent form.
TEST(TableColumns, EachColumnIsFormattedAsItsDescriptorSays) {
    TempDir dir;
    const fs::path input = dir.path() / "wave.txt";
    WriteColumn(input, Tone(16, 0.0, 1.0, 2, 0.5));
    for (int number = 1; number <= kMaxRowCells; ++number) {
        CRunSettings o = OptionsFor(input, dir.path(), 16.0, true, true);
        for (const ColumnInfo& c : kColumns)
            o.Ticked(c.column) = c.number == number;
        CRecordingBatchRun run;
        run.Prepare(o);
        ASSERT_EQ(run.Run(), RunResult::Normal);
        const std::pair<ColumnTable, std::string> tables[] = {{ColumnTable::Spectrum, o.m_strFFT},
                                                              {ColumnTable::Inverse, o.m_strIFFT},
                                                              {ColumnTable::AutoCorr, o.m_strZIKO}};
        for (const auto& [table, path] : tables) {
            if (number > ColumnsOf(table))
                continue;
            const ColumnInfo& c = Describe(ColumnOf(table, number));
            const std::string text = ReadFile(path);
            const std::string first = text.substr(0, text.find('\n'));
            SCOPED_TRACE(c.header);
            ASSERT_EQ(first.size(), 19u) << first; // one cell and its tab
            const bool real = first.find('e') != std::string::npos;
            EXPECT_EQ(real, c.kind == CellKind::Double) << first;
        }
    }
}

} // namespace
