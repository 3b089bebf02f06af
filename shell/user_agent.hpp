#pragma once
#include <string>

namespace vorlane {

// "Mozilla/5.0 (...) Vorlane/" + the version compiled in from the project.
std::string userAgent();

} // namespace vorlane
