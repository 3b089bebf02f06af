#pragma once
#include <string>

namespace vorlane {

// Opens an address (or file URI) with the user's default handler through
// GIO, never through a shell. Failures are not reported.
void openWithDefaultHandler(const std::string &uri);

} // namespace vorlane
