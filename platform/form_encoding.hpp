#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vorlane {

// The body of a form post: each "name=value" field split at its first "=",
// both halves percent-encoded as UTF-8 (letters, digits and "*-._" kept, space
// as "+"), joined with "&" in the given order. An empty value keeps its "=".
std::string formEncode(const std::vector<std::string> &fields);

// The item search text: converted to GBK, then percent-encoded byte by byte
// (letters, digits and "!$'()*-.@_" kept, space as "+").
std::string searchEncode(std::string_view utf8);

} // namespace vorlane
