#pragma once

#include <functional>
#include <optional>
#include <string>

namespace sweeper {

// Reads one environment variable; nullptr when unset.
using EnvLookup = std::function<const char *(const char *)>;

// The per-user application-data folder: $XDG_DATA_HOME, else $HOME/.local/share.
// Relative values are ignored, as the XDG base-directory rules ask; nothing
// when neither gives an absolute path.
std::optional<std::string> app_data_dir(const EnvLookup &env);

// The browser cache folder of the main program inside the application-data
// folder. Nothing when that folder is unknown: the cache must never be looked
// for relative to the root or the working folder.
std::optional<std::string> cache_dir(const EnvLookup &env);

} // namespace sweeper
