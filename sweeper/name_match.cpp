#include "sweeper/name_match.h"

#include <algorithm>

namespace sweeper {
namespace {

// ASCII only: the family names are ASCII, and executable names are bytes that
// need not be valid UTF-8.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool exe_name_matches(std::string_view exe_name, std::string_view family_name) {
    auto equal_ignoring_case = [](char a, char b) { return lower(a) == lower(b); };
    return std::search(exe_name.begin(), exe_name.end(), family_name.begin(), family_name.end(),
                       equal_ignoring_case) != exe_name.end();
}

} // namespace sweeper
