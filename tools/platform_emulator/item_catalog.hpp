#pragma once
#include "tools/platform_emulator/envelope.hpp"

#include <cstdint>
#include <string>

namespace vorlane::emulator {

// A fixed shelf of items with the fields the platform's search gives.
// `imageBase` is where their pictures are served ("http://host:port").
Json searchItems(const std::string &query, const std::string &imageBase);

// Link data of an item for one ad zone.
Json auctionCode(const std::string &itemId, const std::string &pid);

// The common campaigns an item's shop offers.
Json commonCampaigns(const std::string &itemId);

// What the platform shows of another member's promotion.
Json promotionInfo(const std::string &memberId);

} // namespace vorlane::emulator
