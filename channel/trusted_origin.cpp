#include "channel/trusted_origin.hpp"

#include <cstdlib>
#include <glib.h>
#include <memory>

namespace vorlane {

namespace {

struct UriDeleter {
    void operator()(GUri *uri) const { g_uri_unref(uri); }
};
using UriPtr = std::unique_ptr<GUri, UriDeleter>;

UriPtr parse(std::string_view text) {
    const std::string owned(text);
    return UriPtr(g_uri_parse(owned.c_str(), G_URI_FLAGS_NONE, nullptr));
}

std::string lower(const char *text) {
    std::string out = text ? text : "";
    for (char &c : out)
        c = g_ascii_tolower(c);
    return out;
}

int effectivePort(GUri *uri) {
    const int port = g_uri_get_port(uri);
    if (port != -1)
        return port;
    const std::string scheme = lower(g_uri_get_scheme(uri));
    return scheme == "https" ? 443 : scheme == "http" ? 80 : -1;
}

bool hasDotSegment(std::string_view path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const auto segment = path.substr(start, end - start);
        if (segment == "." || segment == "..")
            return true;
        start = end + 1;
    }
    return false;
}

// The path with every link resolved; empty when it does not exist.
std::string realPath(const std::string &path) {
    std::unique_ptr<char, decltype(&free)> resolved(::realpath(path.c_str(), nullptr), free);
    return resolved ? std::string(resolved.get()) : std::string();
}

} // namespace

TrustedOrigins::TrustedOrigins(std::string bundleFolder, std::string_view siteUrl)
    : bundleFolder_(bundleFolder.empty() ? std::string() : realPath(bundleFolder)) {
    while (bundleFolder_.size() > 1 && bundleFolder_.back() == '/')
        bundleFolder_.pop_back();
    if (auto site = parse(siteUrl); site && g_uri_get_host(site.get())) {
        siteScheme_ = lower(g_uri_get_scheme(site.get()));
        siteHost_ = lower(g_uri_get_host(site.get()));
        sitePort_ = effectivePort(site.get());
    }
}

bool TrustedOrigins::isBundlePage(std::string_view frameUri) const {
    auto uri = parse(frameUri);
    if (!uri || lower(g_uri_get_scheme(uri.get())) != "file")
        return false;
    const std::string path = g_uri_get_path(uri.get());
    const std::string host = lower(g_uri_get_host(uri.get()));
    if (bundleFolder_.empty() || !(host.empty() || host == "localhost") || hasDotSegment(path))
        return false;
    // Compared as real paths, as the folder is: a linked bundle folder (as
    // packages lay out data) is still the bundle, a link inside it to
    // elsewhere is not.
    char *unescaped = g_uri_unescape_string(path.c_str(), nullptr);
    const std::string real = unescaped ? realPath(unescaped) : std::string();
    g_free(unescaped);
    return real.starts_with(bundleFolder_ + "/");
}

bool TrustedOrigins::allows(std::string_view frameUri) const {
    auto uri = parse(frameUri);
    if (!uri)
        return false;
    const std::string scheme = lower(g_uri_get_scheme(uri.get()));
    if (scheme == "file")
        return isBundlePage(frameUri);
    return !siteHost_.empty() && scheme == siteScheme_ &&
           lower(g_uri_get_host(uri.get())) == siteHost_ && effectivePort(uri.get()) == sitePort_;
}

} // namespace vorlane
