#pragma once
// Addresses and form fields of the publisher API, relative to its host.
// Values are put in as they are unless a function says otherwise.
#include <string>
#include <string_view>
#include <vector>

namespace vorlane::requests {

inline constexpr const char *kSiteName = "禾风淘客联盟";
inline constexpr const char *kAdzoneName = "禾风淘客推广位";

std::string siteLookup(std::string_view token);
std::string pidSearch(int page, std::string_view token);
std::string auctionCode(std::string_view iid, std::string_view adzoneId, std::string_view siteId,
                        std::string_view token);
std::string commonCampaigns(std::string_view iid, std::string_view token);
std::string promotionInfo(std::string_view memberId, std::string_view token);
// The search text is GBK percent-encoded here.
std::string itemSearch(std::string_view text, std::string_view token);
std::string mediaReport(std::string_view siteId, std::string_view start, std::string_view end,
                        std::string_view token);

struct FormPost {
    std::string path;
    std::vector<std::string> fields; // "name=value", in order
};

FormPost createSite(std::string_view qq, std::string_view token);
FormPost createAdzone(std::string_view siteId, std::string_view token);
FormPost applyForCampaign(std::string_view campId, std::string_view keeperId,
                          std::string_view reason, std::string_view token);

} // namespace vorlane::requests
