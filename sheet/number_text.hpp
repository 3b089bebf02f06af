#pragma once

#include <string>

namespace vorlane::sheet {

// A number as decimal text in the general format, with no number format
// applied: at most 15 significant digits, no trailing zeros, "." as the
// decimal separator. Fixed notation from 1E-5 up to 15 integer digits,
// otherwise scientific with a bare exponent ("1.5E20", "2E-7").
std::string numberText(double value);
void appendNumberText(std::string &out, double value);

} // namespace vorlane::sheet
