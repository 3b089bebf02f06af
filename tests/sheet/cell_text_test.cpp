// One table of cell texts, read from the same workbook as written by
// LibreOffice in both formats and by gnumeric as Excel 5 in code page 936.
#include "sheet/workbook.hpp"
#include "tests/sheet/fixtures.hpp"

#include <gtest/gtest.h>

namespace vorlane::sheet {
namespace {

// label is the text in column A that finds the row; text is what column B must read as.
struct CellCase {
    const char *label;
    const char *text;
};

// One row per case below the header row, so the sheet's last row index equals the number of cases.
// Error and empty-text formulas read as empty strings, and dates read as their day numbers.
const CellCase kCases[] = {
    {"text", "plain text"},
    {"chinese", "商品名称测试"},
    {"integer", "42"},
    {"decimal", "12.5"},
    {"large id", "562345678901"},
    {"id as text", "12345678901234567890"},
    {"negative", "-3.25"},
    {"third", "0.333333333333333"},
    {"small fixed", "0.00001"},
    {"small scientific", "1.5E-7"},
    {"big scientific", "1E20"},
    {"more than 15 digits", "1.23456789012346E18"},
    {"date", "45366"},
    {"date and time", "45366.5"},
    {"true", "TRUE"},
    {"false", "FALSE"},
    {"formula number", "84"},
    {"formula text", "abc"},
    {"formula boolean", "TRUE"},
    {"formula error", ""},
    {"formula empty text", ""},
    {"empty", ""},
    {"comma colon", "a,b:c"},
    {"quotes backslash", "say \"hi\" \\ back"},
    {"line break", "line1\nline2"},
};

class CellText : public testing::TestWithParam<const char *> {};

// Rows are found by label rather than by position, so the cases need not follow the sheet's order.
TEST_P(CellText, EveryCaseReadsAsItsText) {
    const auto bytes = test::fixtureBytes(GetParam());
    auto sheet = readWorkbook(bytes);
    ASSERT_TRUE(sheet) << describe(sheet.error());
    EXPECT_EQ(sheet->text(0, 0), "case");
    EXPECT_EQ(sheet->lastRow(), std::size(kCases));
    for (const CellCase &c : kCases) {
        const int64_t row = test::rowLabelled(*sheet, c.label);
        ASSERT_GE(row, 1) << c.label;
        EXPECT_EQ(sheet->text(row, 1), c.text) << c.label;
    }
}

// Indexes past the data or below zero give an empty string instead of failing.
TEST_P(CellText, CellsOutsideTheDataAreEmpty) {
    const auto bytes = test::fixtureBytes(GetParam());
    auto sheet = readWorkbook(bytes);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(1, 2), "");
    EXPECT_EQ(sheet->text(1000, 0), "");
    EXPECT_EQ(sheet->text(0, -1), "");
    EXPECT_EQ(sheet->text(-1, 0), "");
    EXPECT_EQ(sheet->text(0, 20000), "");
}

// Each test runs on all three files, so every format must read as the same table.
INSTANTIATE_TEST_SUITE_P(Formats, CellText,
                         testing::Values("cases.xls", "cases.xlsx", "cases_biff5.xls"));

} // namespace
} // namespace vorlane::sheet
