#pragma once
#include <string>
#include <string_view>

namespace vorlane {

// The extension a downloaded image keeps: after the address's last "\" or
// ":", the tail from the last dot (query included); "" without a dot.
// Characters that would leave the folder or cannot be in a file name ("/"
// and NUL) are dropped.
std::string imageExtension(std::string_view url);

} // namespace vorlane
