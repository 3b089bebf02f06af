#pragma once

#include <string_view>

namespace vorlane::sweeper {

// True when `familyName` occurs anywhere in `exeName`, ignoring ASCII case.
// A substring test on purpose: renamed or versioned copies ("Vorlane2") count too.
bool exeNameMatches(std::string_view exeName, std::string_view familyName);

} // namespace vorlane::sweeper
