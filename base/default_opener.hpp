#pragma once
#include "base/expected.hpp"

#include <string>

namespace vorlane {

// Opens with the desktop's default handler through GIO, never through a
// command line, without waiting for it: an address (a URI), or a local file
// or folder by its path. Done, or why nothing could open it.
Expected<Done, std::string> openUri(const std::string &uri);
Expected<Done, std::string> openPath(const std::string &path);

} // namespace vorlane
