#pragma once

#include <string>
#include <string_view>

namespace vorlane::sheet {

// Appends text as the contents of a double-quoted script string: quotes,
// backslashes, control characters and the line separators U+2028/U+2029
// escaped, and "</" as "<\/" so the text can sit inside a page's script
// element. Everything else, Chinese, commas and colons included, stays as
// it is.
void appendScriptString(std::string &out, std::string_view text);

} // namespace vorlane::sheet
