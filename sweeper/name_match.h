#pragma once

#include <string_view>

namespace sweeper {

// True when `family_name` occurs anywhere in `exe_name`, ignoring ASCII case.
// A substring test on purpose: renamed or versioned copies ("Vorlane2") count too.
bool exe_name_matches(std::string_view exe_name, std::string_view family_name);

} // namespace sweeper
