/*
 * Checks how worksheet rows become script object literals. detectLayout picks the layout from the
 * header, and productRecord reads that layout's fixed columns into unquoted keys in a fixed order.
 * productList joins every data row inside brackets, and appendScriptString escapes each value. The
 * fixtures run as both xls and xlsx parameters, plus one older xls format.
 */
#include "base/script_string.hpp"
#include "sheet/product_record.hpp"
#include "sheet/workbook.hpp"
#include "tests/sheet/fixtures.hpp"

#include <gtest/gtest.h>

namespace vorlane::sheet {
namespace {

// Most fixture cells hold their own cell reference, so each value shows its source column: the
// standard layout reads C, D, H, I, K, M, P, T and U. Row 4's name shows quotes, backslash,
// newline and </ escaped.
const std::string kStandardRows[] = {
    R"({gid:"560000000002",name:"夏季新款连衣裙, 包邮: 限时",pic:"C2",url:"D2",price:"12.5",)"
    R"(commissionRate:"H2",commission:"I2",shortUrl:"K2",taoToken:"M2",couponInfo:"P2",)"
    R"(couponTaoToken:"T2",couponShotUrl:"U2",isHeightCom:false})",
    R"({gid:"560000000003",name:"",pic:"C3",url:"D3",price:"99",)"
    R"(commissionRate:"H3",commission:"I3",shortUrl:"K3",taoToken:"M3",couponInfo:"P3",)"
    R"(couponTaoToken:"T3",couponShotUrl:"U3",isHeightCom:false})",
    R"({gid:"560000000004",name:"含\"引号\"\\反斜杠\n换行<\/script>",pic:"C4",url:"D4",)"
    R"(price:"0.01",commissionRate:"H4",commission:"I4",shortUrl:"K4",taoToken:"M4",)"
    R"(couponInfo:"P4",couponTaoToken:"T4",couponShotUrl:"U4",isHeightCom:false})",
};

// The high-commission layout reads K, L, P, R, U, Y and Z for the same keys and sets isHeightCom
// to true.
const std::string kHighRow2 =
    R"({gid:"560000000002",name:"夏季新款连衣裙, 包邮: 限时",pic:"C2",url:"D2",price:"12.5",)"
    R"(commissionRate:"K2",commission:"L2",shortUrl:"P2",taoToken:"R2",couponInfo:"U2",)"
    R"(couponTaoToken:"Y2",couponShotUrl:"Z2",isHeightCom:true})";

// A failed read marks the test failed but still returns an empty sheet, so the test carries on to
// its comparisons.
Worksheet load(const std::string &name) {
    const auto bytes = test::fixtureBytes(name);
    auto sheet = readWorkbook(bytes);
    EXPECT_TRUE(sheet) << name << ": " << (sheet ? "" : describe(sheet.error()));
    return sheet ? std::move(*sheet) : Worksheet();
}

class ExportFormats : public testing::TestWithParam<std::string> {};

TEST_P(ExportFormats, StandardLayoutRowsAndList) {
    const Worksheet sheet = load("standard" + GetParam());
    ASSERT_EQ(detectLayout(sheet), ExportLayout::Standard);
    // Data rows start at 1, because row 0 is the header.
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(productRecord(sheet, ExportLayout::Standard, i + 1), kStandardRows[i]);
    EXPECT_EQ(productList(sheet),
              "[" + kStandardRows[0] + "," + kStandardRows[1] + "," + kStandardRows[2] + "]");
}

TEST_P(ExportFormats, J1WithSpacesSelectsHighCommissionWithASuffixDoesNot) {
    // Column K feeds commissionRate here and shortUrl in the standard layout.
    const Worksheet high = load("high" + GetParam());
    ASSERT_EQ(detectLayout(high), ExportLayout::HighCommission);
    EXPECT_EQ(productRecord(high, ExportLayout::HighCommission, 1), kHighRow2);
    EXPECT_TRUE(productList(high).starts_with("[" + kHighRow2 + ",{gid:\"560000000003\""));

    // With a suffix on that header cell the layout stays standard, so column K feeds shortUrl
    // again.
    const Worksheet suffixed = load("high_suffix" + GetParam());
    EXPECT_EQ(detectLayout(suffixed), ExportLayout::Standard);
    EXPECT_NE(productList(suffixed).find(R"(commissionRate:"H2",commission:"I2",shortUrl:"K2")"),
              std::string::npos);
}

TEST_P(ExportFormats, HeaderOnlyGivesAnEmptyList) {
    const Worksheet sheet = load("header_only" + GetParam());
    EXPECT_EQ(sheet.lastRow(), 0u);
    EXPECT_EQ(productList(sheet), "[]");
}

INSTANTIATE_TEST_SUITE_P(Both, ExportFormats, testing::Values(".xls", ".xlsx"));

TEST(ProductRecord, Excel5ExportReadsLikeTheOthers) {
    const Worksheet sheet = load("standard_biff5.xls");
    EXPECT_EQ(productRecord(sheet, detectLayout(sheet), 1), kStandardRows[0]);
    EXPECT_EQ(productRecord(sheet, detectLayout(sheet), 3), kStandardRows[2]);
}

// An empty sheet gives an empty list. A row outside it gives a record whose every string is empty,
// not an error.
TEST(ProductRecord, EmptySheetAndEmptyRows) {
    const Worksheet empty;
    EXPECT_EQ(productList(empty), "[]");
    EXPECT_EQ(productRecord(empty, ExportLayout::Standard, 1),
              R"({gid:"",name:"",pic:"",url:"",price:"",commissionRate:"",commission:"",)"
              R"(shortUrl:"",taoToken:"",couponInfo:"",couponTaoToken:"",couponShotUrl:"",)"
              R"(isHeightCom:false})");
}

// Spaces and control characters, \x01 and \x7F among them, are trimmed from both ends only; an
// inner space stays.
TEST(ProductRecord, HeaderTrimTakesSpacesAndControlCharacters) {
    EXPECT_EQ(trimHeader(" \t\r\n活动状态\x01 \x7F"), "活动状态");
    EXPECT_EQ(trimHeader("活动 状态"), "活动 状态");
    EXPECT_EQ(trimHeader(""), "");
    EXPECT_EQ(trimHeader("  "), "");
}

TEST(ScriptString, EscapesOnlyWhatBreaksALiteralOrAScriptElement) {
    const struct {
        std::string text;
        std::string escaped;
    } cases[] = {
        {"商品, a:b", "商品, a:b"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"a\\b", "a\\\\b"},
        {"1\r\n2\t3", "1\\r\\n2\\t3"},
        {std::string("nul\0end", 7), "nul\\u0000end"},
        {"\x1F", "\\u001f"},
        {"</script><b>", "<\\/script><b>"},
        {"a<", "a<"},
        {"\xE2\x80\xA8|\xE2\x80\xA9", "\\u2028|\\u2029"},
        {"\xE2\x80\x94 \xE2\x82\xAC", "\xE2\x80\x94 \xE2\x82\xAC"}, // other U+20xx stay
        {"\xE2", "\xE2"},
    };
    for (const auto &c : cases) {
        std::string out;
        appendScriptString(out, c.text);
        EXPECT_EQ(out, c.escaped) << c.text;
    }
}

} // namespace
} // namespace vorlane::sheet
