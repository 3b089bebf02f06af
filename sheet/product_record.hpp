#pragma once

#include "sheet/worksheet.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace vorlane::sheet {

// The platform exports items in two column layouts, told apart by the
// header cell J1.
enum class ExportLayout { Standard, HighCommission };

// The text of a header cell without spaces and control characters at
// either end.
std::string_view trimHeader(std::string_view text);

ExportLayout detectLayout(const Worksheet &sheet);

// Sheet row r as one product record, an object literal for the page:
// {gid:"..",name:"..",...,isHeightCom:false}.
std::string productRecord(const Worksheet &sheet, ExportLayout layout, uint32_t row);

// Rows 1 to the last row as a list of records, "[]" when there are none.
std::string productList(const Worksheet &sheet);

// The size productList would have, counted a record at a time without
// building the list; once past stopAfter the count stops there and is
// only known to be larger.
size_t productListSize(const Worksheet &sheet, size_t stopAfter);

} // namespace vorlane::sheet
