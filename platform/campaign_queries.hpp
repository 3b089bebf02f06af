#pragma once
#include "platform/platform_api.hpp"

#include <chrono>
#include <string>

namespace vorlane {

// The page's queries of the platform. The GET ones answer what httpGet
// answers (JSON, an outcome code or ""), or why the exchange failed.
ExchangeReply getCommoncampaignbyitemid(const PlatformApi &api, const std::string &iid);
ExchangeReply getPromotioninfo(const PlatformApi &api, const std::string &memberId);
ExchangeReply getSearch(const PlatformApi &api, const std::string &text);

// Applies to a campaign: the argument is a JSON object with "campId",
// "keeperid" and "applyreason". The reply text, or why the post failed;
// throws when the argument is not JSON.
ExchangeReply applyforcommoncampaign(const PlatformApi &api, const std::string &argument);

// The media report of our site over period t, reduced for the page.
ExchangeReply getRpt(const PlatformApi &api, const std::string &siteId, int t,
                     std::chrono::year_month_day today);

} // namespace vorlane
