#pragma once
#include "store/campaign_store.hpp"
#include "store/pacing.hpp"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <string_view>

namespace vorlane::store {

// The store commands' JSON: what a page may send, read strictly, and what
// the commands answer, shaped in one place.
using Json = nlohmann::json;

// An argument that breaks the rules: the command answers {"error":...}.
struct BadArgument : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The argument text: an object, or {} for none. Throws BadArgument.
Json parseArgument(std::string_view text);
// Members that must be there with the right type. Throw BadArgument.
int64_t integerMember(const Json &json, const char *name);
std::string textMember(const Json &json, const char *name);
// A campaign as the page describes it, checked. Throws BadArgument.
CampaignPlan planFrom(const Json &json);
// A pacing given as a member, checked. Throws BadArgument.
Pacing pacingMember(const Json &json, const char *name);

Json progressJson(const RunProgress &progress);
Json deliveryJson(const DeliveryRecord &row);
Json countsJson(const CampaignCounts &counts);
// The campaign without what changes with time (next run, unfinished run).
Json campaignJson(const Campaign &campaign);

// {"error": reason}.
std::string errorText(std::string_view reason);

} // namespace vorlane::store
