#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace vorlane {

// The parts of an absolute URI that say where it leads, as GLib's GUri reads
// them. Scheme and host are compared without regard to case, so they are
// kept in lower case.
struct UriParts {
    std::string scheme;
    std::string host; // "" when there is none; an IPv6 address without brackets
    int port = -1;    // as written, else the scheme's default, else -1
    std::string path; // still %-escaped
};

std::optional<UriParts> parseUri(std::string_view text);

// 80 for http and ws, 443 for https and wss, else -1.
int defaultPort(std::string_view scheme);

// The host name of an address in lower case ("" when it has none).
std::string hostOf(std::string_view url);

// "scheme://host" with ":port" when the port is not the scheme's default:
// equal for two addresses exactly when they are of one origin. "" for an
// address without a host (file:, about:, data:, text that is no URI).
std::string originOf(std::string_view url);

} // namespace vorlane
