#pragma once
#include <string>

namespace vorlane {

// The remote hosts the program talks to: from the environment first, then
// $XDG_CONFIG_HOME/Vorlane/hosts.ini (group [Hosts]), then built-in defaults.
struct HostSettings {
    std::string siteUrl;     // the maker's site (VORLANE_SITE_URL, key site); none by default
    std::string apiUrl;      // the publisher API (VORLANE_API_URL, key api)
    std::string homeUrl;     // the publisher home page (VORLANE_HOME_URL, key home)
    std::string loginUrl;    // the account login host (VORLANE_LOGIN_URL, key login)
    std::string qqLoginHost; // QQ's web login host name (VORLANE_QQLOGIN_HOST, key qqlogin)

    // configFolder: the application's settings folder ($XDG_CONFIG_HOME/Vorlane).
    static HostSettings load(const std::string &configFolder);
};

} // namespace vorlane
