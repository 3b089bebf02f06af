#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorlane::sheet {

// Appends a stored text with its "_xHHHH_" escapes (characters XML cannot
// carry, and "_x005F_" for a literal underscore) turned back into
// characters.
void appendUnescapedText(std::string &out, std::string_view stored);

struct CellRef {
    uint32_t row; // 0-based
    uint32_t col; // 0-based
};

constexpr uint32_t kXlsxRows = 1048576;
constexpr uint32_t kXlsxColumns = 16384;

// "B12" as column 1, row 11; nullopt when malformed or past the sheet.
std::optional<CellRef> parseCellRef(std::string_view ref);
// A 1-based row number ("12") as a 0-based index.
std::optional<uint32_t> parseRowNumber(std::string_view number);

} // namespace vorlane::sheet
