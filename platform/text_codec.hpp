#pragma once
#include <string>
#include <string_view>

namespace vorlane {

// Bytes in a named character set to UTF-8. Unknown sets are read as UTF-8;
// bytes that do not decode become U+FFFD, so the result is always valid UTF-8.
std::string decodeToUtf8(std::string_view bytes, std::string_view charset);

// UTF-8 to GBK, the legacy code page the platform's older endpoints expect.
// Characters GBK cannot hold become "?", as the Windows conversion does.
std::string utf8ToGbk(std::string_view utf8);
std::string gbkToUtf8(std::string_view gbk);

// The charset parameter of a Content-Type value; empty when none is declared.
std::string charsetOf(std::string_view contentType);

} // namespace vorlane
