#pragma once
#include "store/campaign_store.hpp"
#include "store/local_time.hpp"
#include "store/pacing.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>

namespace vorlane::store {

// The store's commands as the page calls them: a JSON text in, a JSON text
// out. A failure answers {"error":"..."}; nothing a page sends becomes SQL
// or script text.
class StoreService {
public:
    using Clock = std::function<Seconds()>;

    StoreService(CampaignStore &store, Clock now, LocalOffset offset, uint64_t seed);

    // number: a store command's number (store_command::AddCampaign, ...).
    std::string handle(uint32_t number, std::string_view argument);
    // The same by the command's name (addCampaign, history, ...).
    std::string handle(std::string_view function, std::string_view argument);

    // Remembers that the program runs now: runs scheduled before the next
    // call of this, while the program was closed, count as missed.
    void markSeen();

private:
    using Json = nlohmann::json;

    // One per command, in the order of the command numbers.
    Json addCampaign(const Json &arg, Seconds now);
    Json campaigns(const Json &arg, Seconds now);
    Json removeCampaign(const Json &arg, Seconds now);
    Json startRun(const Json &arg, Seconds now);
    Json progress(const Json &arg, Seconds now);
    Json deliveryStart(const Json &arg, Seconds now);
    Json deliveryOutcome(const Json &arg, Seconds now);
    Json finishRun(const Json &arg, Seconds now);
    Json nextSlot(const Json &arg, Seconds now);
    Json estimateEnd(const Json &arg, Seconds now);
    Json history(const Json &arg, Seconds now);
    Json counts(const Json &arg, Seconds now);
    Json settings(const Json &arg, Seconds now);
    Json saveSettings(const Json &arg, Seconds now);
    Json missedRuns(const Json &arg, Seconds now);
    Json addDeal(const Json &arg, Seconds now);
    Json deals(const Json &arg, Seconds now);

    Json currentSettings();
    Pacing pacingOf(const Json &arg);

    CampaignStore &store_;
    Clock now_;
    LocalOffset offset_;
    std::mt19937_64 random_;
    std::vector<std::pair<int64_t, Seconds>> missed_; // found at start
};

} // namespace vorlane::store
