#include "login/login_address.hpp"

#include "base/ascii_case.hpp"
#include "base/gobject_ptr.hpp"

#include <glib.h>

namespace vorlane {

namespace {

// Scheme, host and port, without path, query or user information.
std::string originOf(const std::string &url) {
    GUriPtr uri(g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr));
    if (!uri || !g_uri_get_host(uri.get()))
        return url;
    GCharPtr origin(g_uri_join(G_URI_FLAGS_NONE, g_uri_get_scheme(uri.get()), nullptr,
                               g_uri_get_host(uri.get()), g_uri_get_port(uri.get()), "", nullptr,
                               nullptr));
    return origin.get();
}

std::string escaped(const std::string &text) {
    return GCharPtr(g_uri_escape_string(text.c_str(), nullptr, FALSE)).get();
}

} // namespace

std::string homePageAddress(const std::string &homeUrl) {
    return originOf(homeUrl) + "/";
}

std::string loginAddress(const std::string &loginUrl, const std::string &homeUrl) {
    return originOf(loginUrl) +
           "/member/login.jhtml?style=mini&newMini2=true&from=alimama&redirectURL=" +
           escaped(homePageAddress(homeUrl)) + "&full_redirect=true&disableQuickLogin=true";
}

std::string hostOf(const std::string &url) {
    GUriPtr uri(g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr));
    return uri && g_uri_get_host(uri.get()) ? g_uri_get_host(uri.get()) : "";
}

bool loadEndsSignIn(const std::string &mainFrameUri, const std::string &loginHost) {
    // The parsed host, not the text: a home page may name the login host in
    // its query (from=..., redirectURL=...) and still be the home page.
    GUriPtr uri(g_uri_parse(mainFrameUri.c_str(), G_URI_FLAGS_NONE, nullptr));
    if (!uri || equalsIgnoringCase(g_uri_get_scheme(uri.get()), "about"))
        return false;
    const char *host = g_uri_get_host(uri.get());
    return loginHost.empty() || !host || !equalsIgnoringCase(host, loginHost);
}

} // namespace vorlane
