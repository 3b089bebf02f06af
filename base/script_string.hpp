#pragma once
#include <string>
#include <string_view>

namespace vorlane {

// Appends text as the contents of a double-quoted script string. The result
// is also valid JSON string contents and safe inside a page's script element:
// quotes, backslashes and every control character are escaped, U+2028 and
// U+2029 (line ends to older script engines) too, "</" becomes "<\/" and
// "<!" becomes "\u003c!". Everything else, Chinese text included, is kept.
void appendScriptString(std::string &out, std::string_view text);

// The text as a complete double-quoted script string literal.
std::string scriptStringLiteral(std::string_view text);

} // namespace vorlane
