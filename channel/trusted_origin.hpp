#pragma once
#include <string>
#include <string_view>

namespace vorlane {

// Which frames may see the script bridge: pages of the installed bundle
// (file: URLs whose real path is inside the real path of the "skin" folder)
// and the maker's site (same scheme, host and port). Everything else,
// remote or local, does not.
class TrustedOrigins {
public:
    TrustedOrigins(std::string bundleFolder, std::string_view siteUrl);

    bool allows(std::string_view frameUri) const;
    // A page of the installed bundle (not the maker's site).
    bool isBundlePage(std::string_view frameUri) const;

private:
    std::string bundleFolder_; // the real path, without a trailing slash
    std::string siteOrigin_;   // "" when no site is configured
};

} // namespace vorlane
