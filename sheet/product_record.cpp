/*
 * Renders worksheet rows as product records for the page. detectLayout reads the header cell J1 to
 * choose one of two column mappings. appendRecord writes each key of kFields followed by the
 * escaped text of its mapped column, and productList joins rows 1 through lastRow inside brackets.
 * productListSize runs the same appendRecord and only counts the bytes, so its count follows
 * productList's output.
 */
#include "sheet/product_record.hpp"

#include "base/script_string.hpp"

#include <array>

namespace vorlane::sheet {

namespace {

// Each opening after the first begins by closing the previous value's quote. The columns are
// 0-based, so column 5 is F.
struct Field {
    std::string_view opening; // text before the value, its key included
    int standardColumn;
    int highCommissionColumn;
};

// The record's keys, in order, with the column feeding each.
constexpr std::array<Field, 12> kFields{{
    {"{gid:\"", 0, 0},
    {"\",name:\"", 1, 1},
    {"\",pic:\"", 2, 2},
    {"\",url:\"", 3, 3},
    {"\",price:\"", 5, 5},
    {"\",commissionRate:\"", 7, 10},
    {"\",commission:\"", 8, 11},
    {"\",shortUrl:\"", 10, 15},
    {"\",taoToken:\"", 12, 17},
    {"\",couponInfo:\"", 15, 20},
    {"\",couponTaoToken:\"", 19, 24},
    {"\",couponShotUrl:\"", 20, 25},
}};

constexpr std::string_view kHighCommissionHeader = "活动状态";
constexpr int kLayoutColumn = 9; // J
constexpr uint32_t kSampleRows = 64;

// Only ASCII spaces, control bytes and DEL are trimmed, so multibyte UTF-8 in a header stays
// intact.
bool isTrimmed(unsigned char c) {
    return c <= 0x20 || c == 0x7F;
}

void appendRecord(std::string &out, const Worksheet &sheet, ExportLayout layout, uint32_t row) {
    const bool high = layout == ExportLayout::HighCommission;
    const std::span<const Cell> cells = sheet.rowCells(row);
    // One scratch string is passed to every textView call of the row instead of a new one per
    // field.
    std::string scratch;
    for (const Field &field : kFields) {
        out += field.opening;
        const int col = high ? field.highCommissionColumn : field.standardColumn;
        appendScriptString(out, sheet.textView(cells, col, scratch));
    }
    // The fixed tail closes the last value's quote and the object.
    out += high ? "\",isHeightCom:true}" : "\",isHeightCom:false}";
}

} // namespace

std::string_view trimHeader(std::string_view text) {
    while (!text.empty() && isTrimmed(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && isTrimmed(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

ExportLayout detectLayout(const Worksheet &sheet) {
    // Row 0, column 9 is the header cell J1.
    const std::string header = sheet.text(0, kLayoutColumn);
    return trimHeader(header) == kHighCommissionHeader ? ExportLayout::HighCommission
                                                       : ExportLayout::Standard;
}

std::string productRecord(const Worksheet &sheet, ExportLayout layout, uint32_t row) {
    std::string out;
    appendRecord(out, sheet, layout, row);
    return out;
}

size_t productListSize(const Worksheet &sheet, size_t stopAfter) {
    const uint32_t last = sheet.lastRow();
    size_t size = 2; // the brackets
    // A last row of 0 yields no records, matching productList's "[]".
    if (last == 0)
        return size;
    const ExportLayout layout = detectLayout(sheet);
    std::string record;
    // The loop stops once the count passes stopAfter, so the result is then only some value above
    // it. Each record after the first also counts its comma.
    for (uint32_t row = 1; row <= last && size <= stopAfter; ++row) {
        record.clear();
        appendRecord(record, sheet, layout, row);
        size += record.size() + (row > 1 ? 1 : 0);
    }
    return size;
}

std::string productList(const Worksheet &sheet) {
    const uint32_t last = sheet.lastRow();
    if (last == 0)
        return "[]";
    const ExportLayout layout = detectLayout(sheet);
    std::string out = "[";
    for (uint32_t row = 1; row <= last; ++row) {
        if (row > 1)
            out += ',';
        appendRecord(out, sheet, layout, row);
        // A long list is reserved once from its first rows rather than
        // grown by doubling, which would hold two copies at the end.
        if (row == kSampleRows && last > 2 * kSampleRows)
            out.reserve(out.size() / row * last * 9 / 8);
    }
    out += ']';
    return out;
}

} // namespace vorlane::sheet
