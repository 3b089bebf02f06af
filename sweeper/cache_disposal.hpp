#pragma once

#include <string>

namespace vorlane::sweeper {

// Moves the folder at `path` to the desktop's trash where it can, else deletes
// it. A symbolic link in its place goes as the link itself. True when the
// folder was there and is gone.
bool disposeOf(const std::string &path);

} // namespace vorlane::sweeper
