/*
 * Finds the main program's cache folder from environment values read through an EnvLookup,
 * accepting only absolute paths and trimming trailing slashes so joined paths get no doubled
 * separators.
 */
#include "cache_location.h"

#include <string_view>

namespace sweeper {
namespace {

std::optional<std::string> absolute(const char *value) {
    if (value == nullptr || value[0] != '/')
        return std::nullopt;
    std::string path(value);
    // A lone "/" stays intact; "/home/u//" becomes "/home/u".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string join(const std::string &base, std::string_view tail) {
    // A base of "/" joins as empty, giving "/.local/share" rather than "//.local/share".
    return (base == "/" ? std::string() : base) + std::string(tail);
}

} // namespace

std::optional<std::string> app_data_dir(const EnvLookup &env) {
    if (auto data_home = absolute(env("XDG_DATA_HOME")))
        return data_home;
    if (auto home = absolute(env("HOME")))
        return join(*home, "/.local/share");
    return std::nullopt;
}

std::optional<std::string> cache_dir(const EnvLookup &env) {
    auto base = app_data_dir(env);
    if (!base)
        return std::nullopt;
    return join(*base, "/Vorlane/Cache");
}

} // namespace sweeper
