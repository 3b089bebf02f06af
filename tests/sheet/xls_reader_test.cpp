#include "sheet/xls_reader.hpp"
#include "tests/sheet/fixtures.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace vorlane::sheet {
namespace {

using test::fixtureBytes;

Expected<Worksheet> readFixture(const std::string &name) {
    const auto bytes = fixtureBytes(name);
    return readXls(bytes);
}

TEST(XlsReader, SharedStringsGoOnInContinueRecords) {
    auto sheet = readFixture("long_strings.xls");
    ASSERT_TRUE(sheet) << describe(sheet.error());
    std::string wide;
    for (int i = 0; i < 6000; ++i)
        wide += "长";
    EXPECT_EQ(sheet->text(0, 0), wide);
    EXPECT_EQ(sheet->text(1, 0), std::string(9000, 'x') + "end");
    EXPECT_EQ(sheet->lastRow(), 1499u);
    EXPECT_EQ(sheet->text(1499, 0), "条目1499");
}

TEST(XlsReader, DatesOfBothSystemsReadAsTheSameDayNumber) {
    for (const char *name : {"dates_1900.xls", "dates_1904.xls"}) {
        auto sheet = readFixture(name);
        ASSERT_TRUE(sheet) << name;
        EXPECT_EQ(sheet->text(1, 0), "45366") << name;
        EXPECT_EQ(sheet->text(2, 0), "7.5") << name; // no date format: unchanged
    }
}

TEST(XlsReader, Excel5TextsComeFromTheCodePage) {
    auto sheet = readFixture("standard_biff5.xls");
    ASSERT_TRUE(sheet) << describe(sheet.error());
    EXPECT_EQ(sheet->text(0, 0), "商品id");
    EXPECT_EQ(sheet->text(0, 5), "商品价格(单位：元)");
    EXPECT_EQ(sheet->text(1, 1), "夏季新款连衣裙, 包邮: 限时");
    EXPECT_EQ(sheet->lastRow(), 3u);
}

TEST(XlsReader, DamagedFilesFailCleanly) {
    auto whole = fixtureBytes("standard.xls");
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + 1536);
    EXPECT_FALSE(readXls(cut));
    EXPECT_FALSE(readXls(fixtureBytes("not_a_workbook.xls")));
    EXPECT_FALSE(readXls({}));
}

// Record streams built by hand, for record sequences that no writer on
// hand produces.
class Stream {
public:
    Stream &rec(uint16_t type, std::vector<uint8_t> data) {
        put16(type);
        put16(static_cast<uint16_t>(data.size()));
        bytes.insert(bytes.end(), data.begin(), data.end());
        return *this;
    }
    size_t size() const { return bytes.size(); }
    void put16(uint16_t v) {
        bytes.push_back(v & 0xFF);
        bytes.push_back(v >> 8);
    }
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
std::vector<uint8_t> u16(uint16_t v) {
    return {uint8_t(v), uint8_t(v >> 8)};
}
std::vector<uint8_t> u32(uint32_t v) {
    return cat({u16(v & 0xFFFF), u16(v >> 16)});
}
std::vector<uint8_t> f64(double d) {
    std::vector<uint8_t> out(8);
    std::memcpy(out.data(), &d, 8);
    return out;
}
std::vector<uint8_t> cell(uint16_t row, uint16_t col) {
    return cat({u16(row), u16(col), u16(0)});
}

// A BIFF8 stream: globals with the given extra records and an SST, then
// the worksheet substream with the given records.
std::vector<uint8_t> biff8(const std::vector<std::pair<uint16_t, std::vector<uint8_t>>> &globals,
                           const std::vector<std::pair<uint16_t, std::vector<uint8_t>>> &cells) {
    Stream s;
    s.rec(0x0809, cat({u16(0x0600), u16(0x0005), u32(0), u32(0), u32(0)}));
    for (const auto &[type, data] : globals)
        s.rec(type, data);
    const size_t boundSheetAt = s.size();
    s.rec(0x0085, cat({u32(0), {0, 0}, {1, 0, 'S'}}));
    s.rec(0x000A, {});
    const uint32_t sheetOffset = static_cast<uint32_t>(s.size());
    std::memcpy(&s.bytes[boundSheetAt + 4], &sheetOffset, 4);
    s.rec(0x0809, cat({u16(0x0600), u16(0x0010), u32(0), u32(0), u32(0)}));
    for (const auto &[type, data] : cells)
        s.rec(type, data);
    s.rec(0x000A, {});
    return s.bytes;
}

TEST(BiffRecords, CellRecordsOfEveryKind) {
    const double hundredths = 1234.56; // RK with the x100 flag
    const auto stream = biff8(
        {},
        {
            {0x027E, cat({cell(1, 0), u32((123456u << 2) | 0x3)})}, // 1234.56
            {0x027E, cat({cell(1, 1), u32(static_cast<uint32_t>(-7) << 2 | 0x2)})},
            {0x027E, cat({cell(1, 2), u32(0x3FF80000u)})}, // 1.5 from the high bits
            {0x00BD,
             cat({u16(2), u16(0), u16(0), u32(4u << 2 | 2), u16(0), u32(5u << 2 | 2), u16(1)})},
            {0x0203, cat({cell(3, 0), f64(hundredths)})},
            {0x0205, cat({cell(3, 1), {1, 0}})},
            {0x0205, cat({cell(3, 2), {0x2A, 1}})}, // #N/A
            // A formula with a text result: the text comes in the STRING record,
            // which may follow a shared-formula record.
            {0x0006, cat({cell(4, 0), {0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, u16(0), u32(0), u16(0)})},
            {0x04BC, {0, 0, 0, 0, 0, 0, 0, 0}},
            {0x0207, cat({u16(3), {0}, {'a', 'b', 'c'}})},
            {0x0006, cat({cell(4, 1), {1, 0, 1, 0, 0, 0, 0xFF, 0xFF}, u16(0), u32(0), u16(0)})},
            {0x0006, cat({cell(4, 2), f64(2.25), u16(0), u32(0), u16(0)})},
            // An embedded chart's substream: its records are not cells.
            {0x0809, cat({u16(0x0600), u16(0x0020), u32(0), u32(0), u32(0)})},
            {0x0203, cat({cell(9, 0), f64(99)})},
            {0x000A, {}},
            {0x0204, cat({cell(5, 0), u16(2), {1}, {0x46, 0x55, 0xC1, 0x54}})}, // 商品 as UTF-16
        });
    auto sheet = readBiffStream(stream);
    ASSERT_TRUE(sheet) << describe(sheet.error());
    EXPECT_EQ(sheet->text(1, 0), "1234.56");
    EXPECT_EQ(sheet->text(1, 1), "-7");
    EXPECT_EQ(sheet->text(1, 2), "1.5");
    EXPECT_EQ(sheet->text(2, 0), "4");
    EXPECT_EQ(sheet->text(2, 1), "5");
    EXPECT_EQ(sheet->text(3, 0), "1234.56");
    EXPECT_EQ(sheet->text(3, 1), "TRUE");
    EXPECT_EQ(sheet->text(3, 2), "");
    EXPECT_EQ(sheet->text(4, 0), "abc");
    EXPECT_EQ(sheet->text(4, 1), "TRUE");
    EXPECT_EQ(sheet->text(4, 2), "2.25");
    EXPECT_EQ(sheet->text(5, 0), "商品");
    EXPECT_EQ(sheet->lastRow(), 5u); // the chart's row 9 is not the sheet's
}

TEST(BiffRecords, SharedStringSplitAcrossContinueChangesWidth) {
    // "abc" starts compressed in the SST and goes on as wide characters
    // in the CONTINUE record, which opens with its own flag byte.
    const auto stream = biff8(
        {
            {0x00FC, cat({u32(2), u32(2), u16(3), {0}, {'a'}})},
            {0x003C, cat({{1}, {'b', 0, 'c', 0}, u16(2), {0}, {'o', 'k'}})},
        },
        {
            {0x00FD, cat({cell(0, 0), u32(0)})},
            {0x00FD, cat({cell(0, 1), u32(1)})},
            {0x00FD, cat({cell(0, 2), u32(7)})}, // no such string
        });
    auto sheet = readBiffStream(stream);
    ASSERT_TRUE(sheet) << describe(sheet.error());
    EXPECT_EQ(sheet->text(0, 0), "abc");
    EXPECT_EQ(sheet->text(0, 1), "ok");
    EXPECT_EQ(sheet->text(0, 2), "");
}

TEST(BiffRecords, EncryptedOrSheetlessWorkbooksFail) {
    auto encrypted = readBiffStream(biff8({{0x002F, {0, 0}}}, {}));
    ASSERT_FALSE(encrypted);
    EXPECT_EQ(encrypted.error(), ReadError::Encrypted);

    Stream globalsOnly;
    globalsOnly.rec(0x0809, cat({u16(0x0600), u16(0x0005), u32(0), u32(0), u32(0)}));
    globalsOnly.rec(0x000A, {});
    auto none = readBiffStream(globalsOnly.bytes);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), ReadError::NoWorksheet);
}

} // namespace
} // namespace vorlane::sheet
