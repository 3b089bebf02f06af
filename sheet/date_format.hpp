#pragma once

#include <cstdint>
#include <string_view>

namespace vorlane::sheet {

// Whether a number format shows a date or time. Only needed to move the
// day numbers of workbooks in the 1904 date system onto the 1900 system,
// so the page sees the same number for the same day whatever the file.
// Elapsed-time formats ("[h]:mm:ss") show a duration, not a day: false.
bool isDateFormatId(uint32_t builtinId);
bool isDateFormatCode(std::string_view code);

// Days from 1900-01-00 (as Excel counts) to 1904-01-01.
constexpr double kDays1904 = 1462;

} // namespace vorlane::sheet
