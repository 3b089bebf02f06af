#pragma once
#include <string>

namespace vorlane::broadcast {

// Opens a local file or folder with the desktop's default handler through
// GIO, never through a command line; false when nothing could open it.
bool openWithDefaultHandler(const std::string &path);

} // namespace vorlane::broadcast
