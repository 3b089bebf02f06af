/*
 * Maps a reply's final address to a short code for pages that are not data, after cutting the
 * address down to its path and query.
 */
#include "platform/outcome_code.hpp"

#include "base/ascii_case.hpp"

#include <array>
#include <utility>

namespace vorlane {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kCodes{{
    {"deny.html", "ndk"},
    {"login.htm", "nck"},
    {"limit_status.htm", "ntk"},
}};

} // namespace

std::string outcomeCode(std::string_view pathAndQuery) {
    // The first marker found wins, so a path holding both "login.htm" and "deny.html" gives "ndk".
    for (const auto &[marker, code] : kCodes)
        if (containsIgnoringCase(pathAndQuery, marker))
            return std::string(code);
    return {};
}

std::string pathAndQuery(std::string_view url) {
    std::string_view rest = url;
    if (const std::size_t scheme = rest.find("://"); scheme != std::string_view::npos)
        rest.remove_prefix(scheme + 3);
    // The authority ends at the first "/", "?" or "#".
    const std::size_t pathStart = rest.find_first_of("/?#");
    if (pathStart == std::string_view::npos)
        return "/";
    rest.remove_prefix(pathStart);
    rest = rest.substr(0, rest.find('#'));
    std::string out(rest);
    if (out.empty() || out.front() == '?')
        out.insert(out.begin(), '/');
    return out;
}

} // namespace vorlane
