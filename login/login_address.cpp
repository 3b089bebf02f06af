#include "login_address.hpp"

#include <glib.h>
#include <memory>

namespace vorlane {

namespace {

struct UriDeleter {
    void operator()(GUri *uri) const { g_uri_unref(uri); }
};
using UriPtr = std::unique_ptr<GUri, UriDeleter>;

UriPtr parsed(const std::string &url) {
    return UriPtr(g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr));
}

// Scheme, host and port, without path, query or user information.
std::string originOf(const std::string &url) {
    UriPtr uri = parsed(url);
    if (!uri || !g_uri_get_host(uri.get()))
        return url;
    char *text =
        g_uri_join(G_URI_FLAGS_NONE, g_uri_get_scheme(uri.get()), nullptr,
                   g_uri_get_host(uri.get()), g_uri_get_port(uri.get()), "", nullptr, nullptr);
    std::string origin = text;
    g_free(text);
    return origin;
}

std::string escaped(const std::string &text) {
    char *out = g_uri_escape_string(text.c_str(), nullptr, FALSE);
    std::string result = out;
    g_free(out);
    return result;
}

bool containsIgnoringCase(const std::string &text, const std::string &part) {
    if (part.empty())
        return false;
    char *a = g_ascii_strdown(text.c_str(), -1);
    char *b = g_ascii_strdown(part.c_str(), -1);
    const bool found = std::string(a).find(b) != std::string::npos;
    g_free(a);
    g_free(b);
    return found;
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
    UriPtr uri = parsed(url);
    return uri && g_uri_get_host(uri.get()) ? g_uri_get_host(uri.get()) : "";
}

bool loadEndsSignIn(const std::string &mainFrameUri, const std::string &loginHost) {
    return !containsIgnoringCase(mainFrameUri, loginHost) &&
           !containsIgnoringCase(mainFrameUri, "about:blank");
}

} // namespace vorlane
