/*
 * Checks SheetImport's contract: open returns the number of item rows, or -1 on failure.
 * readRow(i) gives the record of item i, and "" for any index outside 0 to n - 1. readAll joins
 * every record, comma-separated, inside brackets, and gives "[]" when nothing is loaded. A failed
 * open keeps the previously loaded workbook, and the next successful open replaces it.
 */
#include "sheet/sheet_import.hpp"
#include "tests/sheet/fixtures.hpp"

#include <gtest/gtest.h>

namespace vorlane::sheet {
namespace {

using test::fixture;

// Counts occurrences of "{gid:". Every record starts with it, so "[{gid:1},{gid:2}]" gives 2. The
// search restarts one byte past each hit.
size_t countRecords(const std::string &list) {
    size_t count = 0;
    for (size_t at = list.find("{gid:"); at != std::string::npos; at = list.find("{gid:", at + 1))
        ++count;
    return count;
}

TEST(SheetImport, BeforeAnyOpenTheSheetIsEmpty) {
    const SheetImport import;
    EXPECT_EQ(import.readAll(), "[]");
    EXPECT_EQ(import.readRow(0), "");
}

TEST(SheetImport, ThreeItemRows) {
    SheetImport import;
    // The header row is not counted, so standard.xlsx yields 3 items.
    ASSERT_EQ(import.open(fixture("standard.xlsx")), 3);
    const std::string rows[] = {import.readRow(0), import.readRow(1), import.readRow(2)};
    EXPECT_TRUE(rows[0].starts_with("{gid:\"560000000002\""));
    EXPECT_TRUE(rows[1].starts_with("{gid:\"560000000003\""));
    EXPECT_TRUE(rows[2].starts_with("{gid:\"560000000004\""));
    EXPECT_EQ(import.readAll(), "[" + rows[0] + "," + rows[1] + "," + rows[2] + "]");
    // Outside 0 to n - 1: the header row and rows past the end are not items.
    EXPECT_EQ(import.readRow(-1), "");
    EXPECT_EQ(import.readRow(3), "");
    // The extreme ints must also give "" rather than land inside the range through index
    // arithmetic.
    EXPECT_EQ(import.readRow(INT32_MIN), "");
    EXPECT_EQ(import.readRow(INT32_MAX), "");
}

TEST(SheetImport, HeaderOnly) {
    SheetImport import;
    EXPECT_EQ(import.open(fixture("header_only.xls")), 0);
    EXPECT_EQ(import.readAll(), "[]");
}

TEST(SheetImport, CancelOrUnreadableFileKeepsTheLoadedWorkbook) {
    SheetImport import;
    import.setLimits(ReadLimits{.maxInflatedBytes = 1 << 20});
    ASSERT_EQ(import.open(fixture("high.xls")), 3);
    const std::string loaded = import.readAll();
    for (const auto &path :
         {std::optional<std::filesystem::path>(), std::optional(fixture("not_a_workbook.xls")),
          std::optional(fixture("no_such_file.xlsx")),
          std::optional(fixture("inflates_16mb.xlsx"))}) {
        // The empty optional stands for no path chosen, and it fails like a bad file.
        EXPECT_EQ(import.open(path), -1);
        EXPECT_EQ(import.lastRow(), 3);
        EXPECT_EQ(import.readAll(), loaded);
    }
    // The next good file replaces it.
    EXPECT_EQ(import.open(fixture("header_only.xlsx")), 0);
    EXPECT_EQ(import.readAll(), "[]");
}

TEST(SheetImport, LargeSheetReadWhole) {
    SheetImport import;
    // The count excludes the header, so the last item's gid ends in 20001.
    ASSERT_EQ(import.open(fixture("large_20000.xlsx")), 20000);
    const std::string all = import.readAll();
    EXPECT_EQ(countRecords(all), 20000u);
    EXPECT_TRUE(all.starts_with(R"([{gid:"600000000002",name:"商品2",)"));
    EXPECT_TRUE(all.ends_with(R"(couponShotUrl:"Z-25",isHeightCom:true}])"));
    EXPECT_NE(all.find(R"({gid:"600000020001",name:"商品20001",)"), std::string::npos);
}

} // namespace
} // namespace vorlane::sheet
