/*
 * Splits URLs with GLib's parser into a lower-cased scheme and host, a port and the still-escaped
 * path, then builds host and origin texts from these parts. Text that does not parse gives
 * nullopt, which the helpers turn into an empty string.
 */
#include "base/uri.hpp"

#include "base/ascii_case.hpp"
#include "base/gobject_ptr.hpp"

namespace vorlane {

std::optional<UriParts> parseUri(std::string_view text) {
    const std::string owned(text);
    // Path, query and fragment stay escaped: their escapes need not decode to
    // UTF-8 (a GBK query), and the origin does not depend on them.
    const GUriPtr uri(g_uri_parse(owned.c_str(), G_URI_FLAGS_ENCODED, nullptr));
    if (!uri)
        return std::nullopt;
    UriParts parts;
    parts.scheme = asciiLowered(g_uri_get_scheme(uri.get()));
    if (const char *host = g_uri_get_host(uri.get()))
        parts.host = asciiLowered(host);
    const int port = g_uri_get_port(uri.get());
    parts.port = port != -1 ? port : defaultPort(parts.scheme);
    parts.path = g_uri_get_path(uri.get());
    return parts;
}

int defaultPort(std::string_view scheme) {
    if (equalsIgnoringCase(scheme, "http") || equalsIgnoringCase(scheme, "ws"))
        return 80;
    if (equalsIgnoringCase(scheme, "https") || equalsIgnoringCase(scheme, "wss"))
        return 443;
    return -1;
}

std::string hostOf(std::string_view url) {
    const auto parts = parseUri(url);
    return parts ? parts->host : std::string();
}

std::string originOf(std::string_view url) {
    const auto parts = parseUri(url);
    if (!parts || parts->host.empty())
        return {};
    // A colon in the host marks an IPv6 address, which goes back into brackets in the origin.
    const bool ipv6 = parts->host.find(':') != std::string::npos;
    std::string origin = parts->scheme + "://" + (ipv6 ? "[" + parts->host + "]" : parts->host);
    if (parts->port != -1 && parts->port != defaultPort(parts->scheme))
        origin += ":" + std::to_string(parts->port);
    return origin;
}

} // namespace vorlane
