#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace vorlane {

// The run-time's standard text-to-integer conversion: leading blanks, an
// optional sign, decimal digits or a hexadecimal number ("$1F", "0x1F"),
// nothing after, within 32 bits. Anything else is not an integer.
std::optional<int32_t> parseIntegerText(std::string_view text);

} // namespace vorlane
