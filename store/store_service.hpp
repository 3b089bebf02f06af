#pragma once
#include "store/campaign_store.hpp"
#include "store/local_time.hpp"
#include "store/pacing.hpp"

#include <nlohmann/json_fwd.hpp>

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

    // function: a store command's name (addCampaign, history, ...).
    std::string handle(std::string_view function, std::string_view argument);

    // Remembers that the program runs now: runs scheduled before the next
    // call of this, while the program was closed, count as missed.
    void markSeen();

private:
    Pacing pacingOf(const nlohmann::json &arg);

    CampaignStore &store_;
    Clock now_;
    LocalOffset offset_;
    std::mt19937_64 random_;
    std::vector<std::pair<int64_t, Seconds>> missed_; // found at start
};

} // namespace vorlane::store
