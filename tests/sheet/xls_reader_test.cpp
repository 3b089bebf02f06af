/*
 * Exercises the legacy readers: readXls on compound-file fixtures, readBiffStream on record
 * streams built by hand, readWorkbook and detectFormat on bare Excel 2 and 4 streams, and
 * CodePageDecoder. The hand-built streams come from small little-endian byte builders, with each
 * record written as a 16-bit type, a 16-bit length, then its data. Results are checked through
 * Worksheet::text, which gives "" for error values, missing cells and out-of-table indexes. The
 * last test reruns a disabled test in a child process with GLib criticals made fatal, so malformed
 * files must be refused without any critical.
 */
#include "sheet/xls_reader.hpp"
#include "tests/sheet/fixtures.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vorlane::sheet {
namespace {

using test::fixtureBytes;

// The returned Expected may hold an error, so callers check it before dereferencing.
Expected<Worksheet> readFixture(const std::string &name) {
    const auto bytes = fixtureBytes(name);
    return readXls(bytes);
}

// One cell's expected text; `what` names the case in a failure.
struct CellCase {
    int64_t row, col;
    std::string text;
    const char *what;
};

// EXPECT rather than ASSERT, so every case is checked and each mismatch names its case and cell.
void expectCells(const Worksheet &sheet, const std::vector<CellCase> &cases) {
    for (const auto &c : cases)
        EXPECT_EQ(sheet.text(c.row, c.col), c.text)
            << c.what << " at row " << c.row << ", column " << c.col;
}

TEST(XlsReader, SharedStringsGoOnInContinueRecords) {
    auto sheet = readFixture("long_strings.xls");
    ASSERT_TRUE(sheet) << describe(sheet.error());
    std::string wide;
    // 6000 characters of UTF-16 take 12000 bytes, too many for one BIFF8 record, so the string
    // must be reassembled from CONTINUE records.
    for (int i = 0; i < 6000; ++i)
        wide += "长";
    expectCells(*sheet, {
                            {0, 0, wide, "6000 wide characters"},
                            {1, 0, std::string(9000, 'x') + "end", "9003 narrow characters"},
                            {1499, 0, "条目1499", "the last of 1500 rows"},
                        });
    // lastRow is zero-based: 1500 rows give 1499.
    EXPECT_EQ(sheet->lastRow(), 1499u);
}

TEST(XlsReader, DatesOfBothSystemsReadAsTheSameDayNumber) {
    for (const char *name : {"dates_1900.xls", "dates_1904.xls"}) {
        auto sheet = readFixture(name);
        ASSERT_TRUE(sheet) << name;
        SCOPED_TRACE(name);
        // Both files must give 45366, so a 1904-system serial is shifted by the 1462 days between
        // the two epochs, while an unformatted number is left as it is.
        expectCells(*sheet, {{1, 0, "45366", "a date"},
                             {2, 0, "7.5", "a number without a date format: unchanged"}});
    }
}

TEST(XlsReader, Excel5TextsComeFromTheCodePage) {
    auto sheet = readFixture("standard_biff5.xls");
    ASSERT_TRUE(sheet) << describe(sheet.error());
    expectCells(*sheet, {{0, 0, "商品id", "a header"},
                         {0, 5, "商品价格(单位：元)", "a header with full-width characters"},
                         {1, 1, "夏季新款连衣裙, 包邮: 限时", "a name with punctuation"}});
    // Four rows, header included, give a zero-based lastRow of 3.
    EXPECT_EQ(sheet->lastRow(), 3u);
}

TEST(XlsReader, DamagedFilesFailCleanly) {
    auto whole = fixtureBytes("standard.xls");
    const struct {
        const char *what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"cut after 1536 bytes", {whole.begin(), whole.begin() + 1536}},
        {"not a workbook", fixtureBytes("not_a_workbook.xls")},
        {"empty", {}},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(readXls(c.bytes)) << c.what;
}

// Record streams built by hand, for record sequences that no writer on
// hand produces.
class Stream {
public:
    // The length is truncated to 16 bits, so callers keep data under 65536 bytes. Returning *this
    // lets records be chained.
    Stream &rec(uint16_t type, std::vector<uint8_t> data) {
        put16(type);
        put16(static_cast<uint16_t>(data.size()));
        bytes.insert(bytes.end(), data.begin(), data.end());
        return *this;
    }
    size_t size() const { return bytes.size(); }
    // Low byte first, as BIFF stores integers: 0x0809 becomes 09 08.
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
    // The low half is written first: u32(0x12345678) gives 78 56 34 12.
    return cat({u16(v & 0xFFFF), u16(v >> 16)});
}
// Copies the double's bytes as they lie in memory.
std::vector<uint8_t> f64(double d) {
    std::vector<uint8_t> out(8);
    std::memcpy(out.data(), &d, 8);
    return out;
}
// The common cell header is the row, the column, then XF index 0.
std::vector<uint8_t> cell(uint16_t row, uint16_t col) {
    return cat({u16(row), u16(col), u16(0)});
}

// A BIFF8 stream: globals with the given extra records and an SST, then
// the worksheet substream with the given records.
std::vector<uint8_t> biff8(const std::vector<std::pair<uint16_t, std::vector<uint8_t>>> &globals,
                           const std::vector<std::pair<uint16_t, std::vector<uint8_t>>> &cells) {
    Stream s;
    // BOF with version 0x0600 (BIFF8) and type 0x0005 (workbook globals).
    s.rec(0x0809, cat({u16(0x0600), u16(0x0005), u32(0), u32(0), u32(0)}));
    for (const auto &[type, data] : globals)
        s.rec(type, data);
    // The BOUNDSHEET's 4-byte stream offset is unknown until the globals end, so its position is
    // remembered and the offset patched in once the EOF is written.
    const size_t boundSheetAt = s.size();
    // Offset placeholder, two visibility and type bytes, then the name: length 1, compressed flag
    // 0, "S".
    s.rec(0x0085, cat({u32(0), {0, 0}, {1, 0, 'S'}}));
    s.rec(0x000A, {});
    const uint32_t sheetOffset = static_cast<uint32_t>(s.size());
    // Writes past the 4-byte record header. With no extra globals: BOF 20 bytes, BOUNDSHEET 13,
    // EOF 4, so sheetOffset is 37.
    std::memcpy(&s.bytes[boundSheetAt + 4], &sheetOffset, 4);
    // BOF type 0x0010 opens the worksheet substream that the patched offset points at.
    s.rec(0x0809, cat({u16(0x0600), u16(0x0010), u32(0), u32(0), u32(0)}));
    for (const auto &[type, data] : cells)
        s.rec(type, data);
    s.rec(0x000A, {});
    return s.bytes;
}

TEST(BiffRecords, CellRecordsOfEveryKind) {
    const double hundredths = 1234.56; // RK with the x100 flag
    // RK values carry two flag bits: bit 0 divides by 100 and bit 1 marks a 30-bit integer. So
    // 123456<<2|3 gives 1234.56, -7<<2|2 gives -7, and 0x3FF80000 with no flags is the top half of
    // the double 1.5. MULRK holds row 2, first column 0, two XF and RK pairs, then last column 1.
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
    // readBiffStream parses the record stream directly, with no compound-file container around it.
    auto sheet = readBiffStream(stream);
    ASSERT_TRUE(sheet) << describe(sheet.error());
    // BOOLERR's second byte picks a boolean (0) or an error (1). A FORMULA result whose last two
    // bytes are 0xFFFF is not a number: first byte 0 means text from the following STRING record,
    // and 1 means a boolean in the third byte. The chart substream between its BOF and EOF is
    // skipped. The LABEL's flag byte 1 marks UTF-16LE text.
    expectCells(*sheet, {
                            {1, 0, "1234.56", "RK integer x100"},
                            {1, 1, "-7", "RK negative integer"},
                            {1, 2, "1.5", "RK double from the high bits"},
                            {2, 0, "4", "MULRK first"},
                            {2, 1, "5", "MULRK second"},
                            {3, 0, "1234.56", "NUMBER"},
                            {3, 1, "TRUE", "BOOLERR boolean"},
                            {3, 2, "", "BOOLERR error"},
                            {4, 0, "abc", "FORMULA text in STRING after SHRFMLA"},
                            {4, 1, "TRUE", "FORMULA boolean"},
                            {4, 2, "2.25", "FORMULA number"},
                            {5, 0, "商品", "LABEL in UTF-16"},
                        });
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
    // Index 7 is past the two-string table, so the cell reads "".
    auto sheet = readBiffStream(stream);
    ASSERT_TRUE(sheet) << describe(sheet.error());
    expectCells(*sheet, {{0, 0, "abc", "split across CONTINUE"},
                         {0, 1, "ok", "the string after it"},
                         {0, 2, "", "an index past the table"}});
}

TEST(BiffRecords, EncryptedOrSheetlessWorkbooksFail) {
    Stream globalsOnly;
    // BOF and EOF only, with no BOUNDSHEET and no worksheet substream.
    globalsOnly.rec(0x0809, cat({u16(0x0600), u16(0x0005), u32(0), u32(0), u32(0)}));
    globalsOnly.rec(0x000A, {});
    const struct {
        const char *what;
        std::vector<uint8_t> stream;
        ReadError error;
    } cases[] = {
        {"a FILEPASS record", biff8({{0x002F, {0, 0}}}, {}), ReadError::Encrypted},
        {"globals alone", globalsOnly.bytes, ReadError::NoWorksheet},
    };
    for (const auto &c : cases) {
        auto sheet = readBiffStream(c.stream);
        ASSERT_FALSE(sheet) << c.what;
        EXPECT_EQ(sheet.error(), c.error) << c.what;
    }
}

} // namespace
} // namespace vorlane::sheet

#include "sheet/code_page.hpp"
#include "sheet/workbook.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/temp_dir.hpp"

#include <unistd.h>

namespace vorlane::sheet {
namespace {

TEST(BiffRecords, OlderFormulaRecordKeepsItsResult) {
    // Record 0x0406, the formula record of Excel 4.0 that some producers
    // still write, laid out as the current one.
    const auto stream = biff8(
        {}, {
                {0x0406, cat({cell(0, 0), f64(42.5), u16(0), u32(0), u16(0)})},
                {0x0406, cat({cell(0, 1), {0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, u16(0), u32(0), u16(0)})},
                {0x0207, cat({u16(2), {0}, {'o', 'k'}})},
            });
    auto sheet = readBiffStream(stream);
    ASSERT_TRUE(sheet) << describe(sheet.error());
    expectCells(*sheet, {{0, 0, "42.5", "number result"}, {0, 1, "ok", "text result"}});
}

TEST(XlsReader, Excel2And4WorksheetsAreRead) {
    // Bare record streams, in a Mac code page and the 1904 date system.
    const struct {
        const char *name;
        std::vector<CellCase> cells;
    } files[] = {
        {"excel2_sheet.xls",
         {{0, 0, "12.5", "NUMBER"},
          {0, 1, "7", "INTEGER"},
          {0, 2, "café", "LABEL in Mac Roman"},
          {0, 3, "TRUE", "BOOLERR boolean"},
          {0, 4, "", "BOOLERR error"},
          {1, 0, "45366", "a date, moved onto the 1900 days"},
          {1, 1, "3.5", "FORMULA number"},
          {1, 2, "ok", "FORMULA text in STRING"}}},
        {"excel4_sheet.xls",
         {{0, 0, "1.25", "NUMBER"},
          {0, 1, "Ąázo", "LABEL in Mac Central European"},
          {0, 2, "9", "RK"},
          {0, 3, "FALSE", "BOOLERR boolean"},
          {1, 0, "45366", "a date through its XF, moved onto the 1900 days"},
          {1, 1, "2.5", "FORMULA number"},
          {1, 2, "hi", "FORMULA text in STRING"}}},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        const auto bytes = fixtureBytes(f.name);
        // Bare streams have no compound-file header, and detectFormat must still tell them from
        // BIFF8 files.
        EXPECT_EQ(detectFormat(bytes), WorkbookFormat::OldXls);
        auto sheet = readWorkbook(bytes);
        ASSERT_TRUE(sheet) << describe(sheet.error());
        expectCells(*sheet, f.cells);
        // Two rows in each file, so lastRow is 1.
        EXPECT_EQ(sheet->lastRow(), 1u);
    }
}

TEST(XlsReader, Excel4ChartOrCutStreamIsRefused) {
    auto chart = fixtureBytes("excel4_sheet.xls");
    // Offset 6 is the BOF's type field: 4 header bytes plus 2 version bytes.
    chart[6] = 0x20; // the BOF says chart
    auto cut = fixtureBytes("excel4_sheet.xls");
    // The last 4 bytes are the EOF record (type and zero length). Without it the stream reads as
    // Corrupt.
    cut.resize(cut.size() - 4); // no EOF
    // A stream whose only substream is a chart has no worksheet.
    EXPECT_EQ(readWorkbook(chart).error(), ReadError::NoWorksheet);
    EXPECT_EQ(readWorkbook(cut).error(), ReadError::Corrupt);
}

TEST(CodePage, MacCodePagesDecode) {
    const struct {
        uint16_t codePage;
        std::vector<uint8_t> bytes;
        const char *text;
    } cases[] = {
        {10000, {0x8A}, "ä"},        {32768, {0x8A}, "ä"},        {10001, {0x82, 0xA0}, "あ"},
        {10002, {0xA4, 0xA4}, "中"}, {10003, {0xB0, 0xA1}, "가"}, {10007, {0x80}, "А"},
        {10008, {0xB0, 0xA1}, "啊"}, {10017, {0xA2}, "Ґ"},        {10029, {0x84}, "Ą"},
        {10079, {0xDE}, "Þ"},
    };
    for (const auto &c : cases) {
        std::string out;
        CodePageDecoder(c.codePage).append(out, c.bytes);
        // iconvName is printed so a failure shows which converter the code page mapped to.
        EXPECT_EQ(out, c.text) << "code page " << c.codePage << " as " << iconvName(c.codePage);
    }
}

// Run in a child by the test below, with criticals made fatal.
TEST(XlsReaderChild, DISABLED_ReadMalformedCompoundFiles) {
    // Uses ASSERT because the child only reports through its exit status.
    for (const char *name : {"bad_fat_sector.xls", "bad_directory_start.xls"}) {
        auto sheet = readXls(fixtureBytes(name));
        ASSERT_FALSE(sheet) << name;
        EXPECT_EQ(sheet.error(), ReadError::Corrupt) << name;
    }
}

// Reruns this binary through /proc/self/exe, filtered to the disabled test, so a GLib critical
// aborts the child instead of merely printing.
TEST(XlsReader, MalformedCompoundFilesAreRefusedQuietly) {
    vorlane::test::TempDir dir;
    const std::string stderrPath = (dir.path() / "stderr").string();
    std::vector<std::string> env;
    // Copies the environment without any existing G_DEBUG, so only fatal-criticals applies.
    for (char **e = environ; *e; ++e)
        if (std::string_view(*e).rfind("G_DEBUG=", 0) != 0)
            env.emplace_back(*e);
    env.emplace_back("G_DEBUG=fatal-criticals");
    vorlane::test::ChildProcess child(vorlane::test::ChildProcess::Launch{
        .argv = {"/proc/self/exe", "--gtest_also_run_disabled_tests",
                 "--gtest_filter=XlsReaderChild.DISABLED_ReadMalformedCompoundFiles"},
        .env = env,
        .cwd = "",
        .stdoutPath = (dir.path() / "stdout").string(),
        .stderrPath = stderrPath,
    });
    // A critical made fatal ends the child abnormally, so any exit other than 0 fails here.
    EXPECT_EQ(child.waitFor(std::chrono::seconds(60)), 0);
    std::ifstream err(stderrPath);
    const std::string printed{std::istreambuf_iterator<char>(err), {}};
    // Stderr must be empty: refusing a malformed file may not print warnings either.
    EXPECT_EQ(printed, "");
}

} // namespace
} // namespace vorlane::sheet
