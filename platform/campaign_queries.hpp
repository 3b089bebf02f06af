#pragma once
#include "platform/platform_api.hpp"

#include <chrono>
#include <string>

namespace vorlane {

// The page's queries of the platform. The GET ones answer what httpGet
// answers (JSON, an outcome code or "") and throw when the exchange fails.
std::string getCommoncampaignbyitemid(const PlatformApi &api, const std::string &iid);
std::string getPromotioninfo(const PlatformApi &api, const std::string &memberId);
std::string getSearch(const PlatformApi &api, const std::string &text);

// Applies to a campaign: the argument is a JSON object with "campId",
// "keeperid" and "applyreason". The reply text, or "" when the post failed;
// throws when the argument is not JSON.
std::string applyforcommoncampaign(const PlatformApi &api, const std::string &argument);

// The media report of our site over period t, reduced for the page.
std::string getRpt(const PlatformApi &api, const std::string &siteId, int t,
                   std::chrono::year_month_day today);

} // namespace vorlane
