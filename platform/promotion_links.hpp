#pragma once
#include "platform/platform_api.hpp"

#include <optional>
#include <string>

namespace vorlane {

// The script that hands the item's link data to the page function `fun`;
// empty when there is nothing to call back (no site or ad zone found yet, or
// a function name that is not one), or why the exchange failed.
Expected<std::optional<std::string>, HttpFailure>
getSClick(const PlatformApi &api, const std::string &siteId, const std::string &adzoneId,
          const std::string &iid, const std::string &fun);

// Downloads an image (without the login cookie) into a new file of the
// program's picture folder (made private when missing): its path, or ""
// when the download failed. Throws when the file cannot be created.
std::string getImg(const PlatformClient &client, const std::string &url, const std::string &folder);

} // namespace vorlane
