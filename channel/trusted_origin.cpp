#include "channel/trusted_origin.hpp"

#include "base/gobject_ptr.hpp"
#include "base/uri.hpp"

#include <cstdlib>
#include <glib.h>
#include <memory>

namespace vorlane {

namespace {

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
    : bundleFolder_(bundleFolder.empty() ? std::string() : realPath(bundleFolder)),
      siteOrigin_(originOf(siteUrl)) {
    while (bundleFolder_.size() > 1 && bundleFolder_.back() == '/')
        bundleFolder_.pop_back();
}

bool TrustedOrigins::isBundlePage(std::string_view frameUri) const {
    const auto uri = parseUri(frameUri);
    if (!uri || uri->scheme != "file")
        return false;
    if (bundleFolder_.empty() || !(uri->host.empty() || uri->host == "localhost"))
        return false;
    const GCharPtr path(g_uri_unescape_string(uri->path.c_str(), nullptr));
    if (!path || hasDotSegment(path.get()))
        return false;
    // Compared as real paths, as the folder is: a linked bundle folder (as
    // packages lay out data) is still the bundle, a link inside it to
    // elsewhere is not.
    return realPath(path.get()).starts_with(bundleFolder_ + "/");
}

bool TrustedOrigins::allows(std::string_view frameUri) const {
    const auto uri = parseUri(frameUri);
    if (!uri)
        return false;
    if (uri->scheme == "file")
        return isBundlePage(frameUri);
    return !siteOrigin_.empty() && originOf(frameUri) == siteOrigin_;
}

} // namespace vorlane
