#pragma once
#include <string_view>

namespace vorlane {

// An address for the user's browser: http or https (either case) with a
// host. Anything else (a local file, another scheme, a bare path) would
// start whatever handler the desktop has for it.
bool isWebAddress(std::string_view text);

} // namespace vorlane
