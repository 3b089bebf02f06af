#include "sheet/xlsx_reader.hpp"
#include "tests/sheet/fixtures.hpp"

#include <gtest/gtest.h>

namespace vorlane::sheet {
namespace {

using test::fixtureBytes;

TEST(XlsxReader, PartsFoundThroughRelationshipsAndEveryCellForm) {
    const auto bytes = fixtureBytes("crafted_parts.xlsx");
    auto sheet = readXlsx(bytes);
    ASSERT_TRUE(sheet) << describe(sheet.error());
    // The first worksheet in the workbook's order (the chart sheet before
    // it is not one), reached through an absolute target.
    EXPECT_EQ(sheet->text(0, 0), "plain");
    EXPECT_EQ(sheet->text(0, 2), "rich text"); // runs joined, phonetic run left out
    // Row and cells without r follow on from the previous ones.
    EXPECT_EQ(sheet->text(1, 0), "a\r\nb_x0041_c\xF0\x9F\x98\x80");
    EXPECT_EQ(sheet->text(1, 1), "inline");
    EXPECT_EQ(sheet->text(1, 2), "7");
    EXPECT_EQ(sheet->text(4, 1), "xy");
    EXPECT_EQ(sheet->text(4, 2), ""); // formula without a stored result
    EXPECT_EQ(sheet->text(4, 3), "TRUE");
    EXPECT_EQ(sheet->text(4, 4), ""); // error value
    EXPECT_EQ(sheet->text(4, 5), ""); // shared string index past the table
    EXPECT_EQ(sheet->lastRow(), 4u);  // the dimension (A1:A1) is not believed
}

TEST(XlsxReader, DatesOf1904SystemMoveOntoThe1900DayNumbers) {
    const auto bytes = fixtureBytes("dates_1904.xlsx");
    auto sheet = readXlsx(bytes);
    ASSERT_TRUE(sheet) << describe(sheet.error());
    EXPECT_EQ(sheet->text(1, 0), "45366");
    EXPECT_EQ(sheet->text(2, 0), "7.5");
}

TEST(XlsxReader, InflatedSizeIsCapped) {
    const auto bytes = fixtureBytes("inflates_16mb.xlsx");
    auto capped = readXlsx(bytes, ReadLimits{.maxInflatedBytes = 1 << 20});
    ASSERT_FALSE(capped);
    EXPECT_EQ(capped.error(), ReadError::TooLarge);
    EXPECT_TRUE(readXlsx(bytes)); // within the default cap it is just an empty sheet
}

TEST(XlsxReader, DamagedPackagesFailCleanly) {
    const auto whole = fixtureBytes("standard.xlsx");
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + whole.size() / 2);
    EXPECT_FALSE(readXlsx(cut));
    auto notZip = readXlsx(fixtureBytes("not_a_workbook.xls"));
    EXPECT_FALSE(notZip);
}

} // namespace
} // namespace vorlane::sheet

namespace vorlane::sheet {
namespace {

TEST(XlsxReader, DateSystemIsTakenFromTheSpreadsheetNamespaceOnly) {
    // Saved as Excel 2013 and later do: a second workbookPr of another
    // namespace in the extension list must not undo date1904.
    auto sheet = readXlsx(fixtureBytes("dates_1904_x15.xlsx"));
    ASSERT_TRUE(sheet) << describe(sheet.error());
    EXPECT_EQ(sheet->text(1, 0), "45366");
    // Elapsed times are durations, not days: never moved.
    EXPECT_EQ(sheet->text(1, 1), "10.63") << "[hh]:mm:ss";
    EXPECT_EQ(sheet->text(1, 2), "10.63") << "built-in format 46, [h]:mm:ss";
}

TEST(XlsxReader, IsoDateCellsReadAsTheDayNumbersOfOtherDates) {
    // The strict one is in the 1904 system with its namespace under a
    // prefix: ISO dates are calendar days there too.
    for (const char *name : {"iso_dates.xlsx", "iso_dates_strict.xlsx"}) {
        SCOPED_TRACE(name);
        auto sheet = readXlsx(fixtureBytes(name));
        ASSERT_TRUE(sheet) << describe(sheet.error());
        EXPECT_EQ(sheet->text(0, 0), "41655.6666666667");
        EXPECT_EQ(sheet->text(1, 0), "45366");
        EXPECT_EQ(sheet->text(2, 0), "59.5"); // before 1900-02-29, which never was
        EXPECT_EQ(sheet->text(3, 0), "61");
        EXPECT_EQ(sheet->text(4, 0), "0.00763888888888889"); // 11 minutes
        EXPECT_EQ(sheet->text(5, 0), "someday");
    }
}

TEST(XlsxReader, PartStoredTwiceIsDamaged) {
    auto sheet = readXlsx(fixtureBytes("duplicate_part.xlsx"));
    ASSERT_FALSE(sheet);
    EXPECT_EQ(sheet.error(), ReadError::Corrupt);
}

} // namespace
} // namespace vorlane::sheet
