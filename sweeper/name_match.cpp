#include "sweeper/name_match.hpp"

#include "base/ascii_case.hpp"

namespace vorlane::sweeper {

// ASCII case only: the family names are ASCII, and executable names are bytes
// that need not be valid UTF-8.
bool exeNameMatches(std::string_view exeName, std::string_view familyName) {
    return containsIgnoringCase(exeName, familyName);
}

} // namespace vorlane::sweeper
