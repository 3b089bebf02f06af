#include "login/login_address.hpp"

#include "base/ascii_case.hpp"
#include "base/gobject_ptr.hpp"
#include "base/uri.hpp"

#include <glib.h>

namespace vorlane {

namespace {

// Scheme, host and port (when not the scheme's own), without path, query or
// user information; an address without a host as it is.
std::string originOrAddress(const std::string &url) {
    std::string origin = originOf(url);
    return origin.empty() ? url : origin;
}

std::string escaped(const std::string &text) {
    return GCharPtr(g_uri_escape_string(text.c_str(), nullptr, FALSE)).get();
}

} // namespace

std::string homePageAddress(const std::string &homeUrl) {
    return originOrAddress(homeUrl) + "/";
}

std::string loginAddress(const std::string &loginUrl, const std::string &homeUrl) {
    return originOrAddress(loginUrl) +
           "/member/login.jhtml?style=mini&newMini2=true&from=alimama&redirectURL=" +
           escaped(homePageAddress(homeUrl)) + "&full_redirect=true&disableQuickLogin=true";
}

bool loadEndsSignIn(const std::string &mainFrameUri, const std::string &loginHost) {
    // The parsed host, not the text: a home page may name the login host in
    // its query (from=..., redirectURL=...) and still be the home page.
    const auto uri = parseUri(mainFrameUri);
    if (!uri || uri->scheme == "about")
        return false;
    return loginHost.empty() || uri->host.empty() || !equalsIgnoringCase(uri->host, loginHost);
}

} // namespace vorlane
