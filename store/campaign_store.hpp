#pragma once
#include "store/database.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vorlane::store {

// Times are Unix seconds (UTC) throughout the store.
using Seconds = int64_t;

struct Target {
    std::string kind; // "qq" or "wx"
    std::string name;
    bool operator==(const Target &) const = default;
};

struct CampaignPlan {
    std::string name;
    std::string templateText;
    std::vector<std::string> itemIds; // in delivery order
    std::string itemsJson;            // the items as the page gave them
    std::vector<Target> targets;      // in delivery order
    std::string pacingJson;
    std::string scheduleJson;
    bool operator==(const CampaignPlan &) const = default;
};

struct Campaign {
    int64_t id = 0;
    CampaignPlan plan;
    Seconds createdAt = 0;
};

// What became of one delivery. Started: recorded before the keys went out
// and never completed, so it may or may not have landed.
enum class Outcome { Started, Sent, Failed, Skipped };
std::string_view outcomeName(Outcome outcome);
std::optional<Outcome> outcomeNamed(std::string_view name);

// One unit of a run: an item to a target.
struct WorkUnit {
    size_t item = 0;
    size_t target = 0;
};

struct RunProgress {
    int64_t runId = 0;
    size_t total = 0;
    std::vector<std::optional<Outcome>> units; // by work-unit index
    // The first unit with no record: where the run goes on. total when done.
    size_t resumeAt = 0;
    // Units that were started and never completed (the program died while
    // delivering): not sent again unless the user says so.
    std::vector<size_t> interrupted;
};

struct DeliveryRecord {
    int64_t id = 0;
    int64_t campaignId = 0;
    int64_t runId = 0;
    Seconds at = 0;
    Target target;
    std::string itemId;
    std::string digest;
    Outcome outcome = Outcome::Started;
    std::string reason;
};

struct HistoryFilter {
    std::optional<Seconds> from;  // inclusive
    std::optional<Seconds> until; // exclusive
    std::optional<std::string> targetName;
    std::optional<Outcome> outcome;
    std::optional<int64_t> campaignId;
    int64_t limit = 1000;
};

struct CampaignCounts {
    int64_t campaignId = 0;
    std::string name;
    int64_t sent = 0, failed = 0, skipped = 0, started = 0;
};

// The campaigns, their runs and the delivery log in one SQLite file,
// written only by the main process.
class CampaignStore {
public:
    // Opens (creating and migrating as needed) the database at path.
    explicit CampaignStore(const std::string &path);

    int64_t addCampaign(const CampaignPlan &plan, Seconds now);
    std::optional<Campaign> campaign(int64_t id);
    // The campaigns not removed; campaign() still finds a removed one.
    std::vector<Campaign> campaigns();
    // Off the list; its runs and deliveries stay in the history.
    void removeCampaign(int64_t id, Seconds now);

    // Work units of a campaign, item by item, each to every target in order.
    static WorkUnit unitAt(const Campaign &campaign, size_t index);

    // The run of the campaign that never finished, if any.
    std::optional<int64_t> unfinishedRun(int64_t campaignId);
    int64_t startRun(int64_t campaignId, Seconds now);
    // Whether a run of the campaign started at or after the time.
    bool ranSince(int64_t campaignId, Seconds since);
    void finishRun(int64_t runId, Seconds now, std::string_view state);
    RunProgress progress(int64_t runId);

    // Records a delivery before its keys go out; the id completes it.
    int64_t recordStart(int64_t runId, size_t unit, const std::string &digest, Seconds now);
    void recordOutcome(int64_t deliveryId, Outcome outcome, std::string_view reason);
    // A unit the guard or the user passed over.
    int64_t recordSkipped(int64_t runId, size_t unit, std::string_view reason, Seconds now);

    // Whether the item went to the target (or may have) since the given time.
    bool deliveredSince(const Target &target, const std::string &itemId, Seconds since);
    // Deliveries (sent or started) since the given time: the hourly cap.
    int64_t deliveriesSince(Seconds since);
    // Their start times, ascending.
    std::vector<Seconds> deliveryTimesSince(Seconds since);
    // A run's campaign, read once: campaigns do not change once added.
    const Campaign &campaignOfRun(int64_t runId);

    std::vector<DeliveryRecord> history(const HistoryFilter &filter);
    std::vector<CampaignCounts> countsPerCampaign();

    std::optional<std::string> setting(const std::string &key);
    void setSetting(const std::string &key, const std::string &value);

    Database &database() { return db_; }

private:
    int64_t insertDelivery(int64_t runId, size_t unit, const std::string &digest, Outcome outcome,
                           std::string_view reason, Seconds now);
    Database db_;
    std::map<int64_t, Campaign> runCampaigns_;
};

} // namespace vorlane::store
