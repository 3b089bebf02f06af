#pragma once
#include <string>
#include <string_view>

namespace vorlane::broadcast {

// A double-quoted string literal, valid both as script and as JSON, of a
// name from outside (a file or window name): whatever it holds stays text.
// Bytes that are not UTF-8 become U+FFFD first.
std::string quotedText(std::string_view text);

} // namespace vorlane::broadcast
