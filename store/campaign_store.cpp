/*
 * Keeps campaigns, their runs and every delivery in SQLite, and rebuilds resume points from that
 * log. A campaign's plan is written once, with item ids and targets in JSON columns, and
 * campaignOfRun reads it back through a per-store cache. A run opens with startRun. Each work unit
 * then gets a delivery row: recordStart writes it durably before sending and recordOutcome
 * completes it, or recordSkipped writes it directly. finishRun closes the run. progress derives a
 * run's state from its rows, and the Since queries feed pacing checks with sent or started rows.
 */
#include "store/campaign_store.hpp"

#include "store/migrations.hpp"

#include <nlohmann/json.hpp>

namespace vorlane::store {

namespace {

using Json = nlohmann::json;

// Index order must match the Outcome enumerators, since outcomeName and outcomeNamed convert by
// position.
constexpr std::string_view kOutcomeNames[] = {"started", "sent", "failed", "skipped"};

// Each target becomes an object with kind and name, e.g. [{"kind":"qq","name":"a"}].
std::string targetsJson(const std::vector<Target> &targets) {
    Json list = Json::array();
    for (const auto &target : targets)
        list.push_back({{"kind", target.kind}, {"name", target.name}});
    return list.dump();
}

// Throws nlohmann's exceptions on malformed text or on an entry without kind or name.
std::vector<Target> targetsFrom(const std::string &text) {
    std::vector<Target> targets;
    for (const auto &entry : Json::parse(text))
        targets.push_back(
            {entry.at("kind").get<std::string>(), entry.at("name").get<std::string>()});
    return targets;
}

// The item ids kept beside the page's own item objects.
std::string itemsColumn(const CampaignPlan &plan) {
    // The items text is stored as a JSON string value inside the object, so readItems gets it back
    // byte for byte.
    return Json{{"ids", plan.itemIds}, {"items", plan.itemsJson}}.dump();
}

void readItems(const std::string &text, CampaignPlan &plan) {
    const Json column = Json::parse(text);
    plan.itemIds = column.at("ids").get<std::vector<std::string>>();
    plan.itemsJson = column.at("items").get<std::string>();
}

// Column indices follow the order of kCampaignColumns.
Campaign campaignFrom(Statement &row) {
    Campaign campaign;
    campaign.id = row.integer(0);
    campaign.plan.name = row.text(1);
    campaign.plan.templateText = row.text(2);
    readItems(row.text(3), campaign.plan);
    campaign.plan.targets = targetsFrom(row.text(4));
    campaign.plan.pacingJson = row.text(5);
    campaign.plan.scheduleJson = row.text(6);
    campaign.createdAt = row.integer(7);
    return campaign;
}

constexpr std::string_view kCampaignColumns =
    "SELECT id, name, template, items, targets, pacing, schedule, created_at FROM campaigns";

} // namespace

std::string_view outcomeName(Outcome outcome) {
    // Indexes the table directly, so the value must be one of the four enumerators.
    return kOutcomeNames[static_cast<int>(outcome)];
}

std::optional<Outcome> outcomeNamed(std::string_view name) {
    // Text that matches no name yields nullopt; each caller decides what that means.
    for (size_t i = 0; i < std::size(kOutcomeNames); ++i)
        if (kOutcomeNames[i] == name)
            return static_cast<Outcome>(i);
    return std::nullopt;
}

CampaignStore::CampaignStore(const std::string &path) : db_(Database::open(path)) {
    // Migrations run on every open, before any query.
    migrate(db_);
}

int64_t CampaignStore::addCampaign(const CampaignPlan &plan, Seconds now) {
    db_.prepare(
           "INSERT INTO campaigns(name, template, items, targets, pacing, schedule, created_at)"
           " VALUES(?, ?, ?, ?, ?, ?, ?)")
        .bind(1, plan.name)
        .bind(2, plan.templateText)
        .bind(3, itemsColumn(plan))
        .bind(4, targetsJson(plan.targets))
        .bind(5, plan.pacingJson)
        .bind(6, plan.scheduleJson)
        .bind(7, now)
        .run();
    // The rowid of the new row is the campaign id.
    return db_.lastInsertId();
}

std::optional<Campaign> CampaignStore::campaign(int64_t id) {
    // No removed_at condition, so removed campaigns are still found.
    Statement query = db_.prepare(std::string(kCampaignColumns) + " WHERE id = ?");
    query.bind(1, id);
    if (!query.step())
        return std::nullopt;
    return campaignFrom(query);
}

std::vector<Campaign> CampaignStore::campaigns() {
    Statement query =
        db_.prepare(std::string(kCampaignColumns) + " WHERE removed_at IS NULL ORDER BY id");
    std::vector<Campaign> all;
    while (query.step())
        all.push_back(campaignFrom(query));
    return all;
}

void CampaignStore::removeCampaign(int64_t id, Seconds now) {
    // The removed_at IS NULL condition keeps the first removal time when this is called again.
    db_.prepare("UPDATE campaigns SET removed_at = ? WHERE id = ? AND removed_at IS NULL")
        .bind(1, now)
        .bind(2, id)
        .run();
}

WorkUnit CampaignStore::unitAt(const Campaign &campaign, size_t index) {
    const size_t targets = campaign.plan.targets.size();
    // With 3 targets, index 7 gives item 7 / 3 = 2 and target 7 % 3 = 1.
    return {index / targets, index % targets};
}

std::optional<int64_t> CampaignStore::unfinishedRun(int64_t campaignId) {
    // Newest first, so when several runs are open the most recent id is returned.
    Statement query =
        db_.prepare("SELECT id FROM runs WHERE campaign_id = ? AND finished_at IS NULL"
                    " ORDER BY id DESC LIMIT 1");
    query.bind(1, campaignId);
    if (!query.step())
        return std::nullopt;
    return query.integer(0);
}

bool CampaignStore::ranSince(int64_t campaignId, Seconds since) {
    // A matching row means true; no row means false.
    return db_.prepare("SELECT 1 FROM runs WHERE campaign_id = ? AND started_at >= ? LIMIT 1")
        .bind(1, campaignId)
        .bind(2, since)
        .step();
}

int64_t CampaignStore::startRun(int64_t campaignId, Seconds now) {
    db_.prepare("INSERT INTO runs(campaign_id, started_at) VALUES(?, ?)")
        .bind(1, campaignId)
        .bind(2, now)
        .run();
    return db_.lastInsertId();
}

void CampaignStore::finishRun(int64_t runId, Seconds now, std::string_view state) {
    // Overwrites finished_at and state even when the run was already finished.
    db_.prepare("UPDATE runs SET finished_at = ?, state = ? WHERE id = ?")
        .bind(1, now)
        .bind(2, state)
        .bind(3, runId)
        .run();
}

RunProgress CampaignStore::progress(int64_t runId) {
    RunProgress progress;
    progress.runId = runId;
    const Campaign *campaign = &campaignOfRun(runId);
    // One unit per item and target pair, e.g. 4 items and 2 targets give 8.
    progress.total = campaign->plan.itemIds.size() * campaign->plan.targets.size();
    progress.units.assign(progress.total, std::nullopt);
    // Ordered by id, so a later row for the same unit overrides an earlier one.
    Statement query = db_.prepare("SELECT unit_index, outcome FROM deliveries WHERE run_id = ?"
                                  " ORDER BY id");
    query.bind(1, runId);
    while (query.step()) {
        const int64_t unit = query.integer(0);
        // Indexes outside the campaign's range are ignored; an unknown outcome text stores
        // nullopt, which counts as no record.
        if (unit >= 0 && static_cast<size_t>(unit) < progress.total)
            progress.units[static_cast<size_t>(unit)] = outcomeNamed(query.text(1));
    }
    // Starts at total, meaning done, then drops to the first unit without a record. Example:
    // [Sent, Started, none, Sent] gives resumeAt 2 and interrupted [1], so a Started unit is never
    // a resume point.
    progress.resumeAt = progress.total;
    for (size_t i = 0; i < progress.total; ++i) {
        if (!progress.units[i] && progress.resumeAt == progress.total)
            progress.resumeAt = i;
        if (progress.units[i] == Outcome::Started)
            progress.interrupted.push_back(i);
    }
    return progress;
}

const Campaign &CampaignStore::campaignOfRun(int64_t runId) {
    // Cached per run. std::map keeps references valid across later inserts, so references handed
    // out earlier stay usable.
    if (auto known = runCampaigns_.find(runId); known != runCampaigns_.end())
        return known->second;
    Statement owner = db_.prepare("SELECT campaign_id FROM runs WHERE id = ?");
    owner.bind(1, runId);
    // Throws when the run id is unknown.
    if (!owner.step())
        throw StoreError("no such run");
    auto campaign = this->campaign(owner.integer(0));
    // Throws when the run's campaign row no longer exists.
    if (!campaign)
        throw StoreError("the run's campaign is gone");
    return runCampaigns_.emplace(runId, std::move(*campaign)).first->second;
}

int64_t CampaignStore::insertDelivery(int64_t runId, size_t unit, const std::string &digest,
                                      Outcome outcome, std::string_view reason, Seconds now) {
    const Campaign *campaign = &campaignOfRun(runId);
    // Same total as progress computes, so unit indexes agree between writes and reads.
    const size_t total = campaign->plan.itemIds.size() * campaign->plan.targets.size();
    if (unit >= total)
        throw StoreError("no such unit in the campaign");
    const WorkUnit work = unitAt(*campaign, unit);
    const Target &target = campaign->plan.targets[work.target];
    // Target kind, name and item id are copied into the row, so history and the Since queries need
    // no join to campaigns.
    db_.prepare("INSERT INTO deliveries(campaign_id, run_id, unit_index, at, target_kind,"
                " target_name, item_id, digest, outcome, reason)"
                " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bind(1, campaign->id)
        .bind(2, runId)
        .bind(3, static_cast<int64_t>(unit))
        .bind(4, now)
        .bind(5, target.kind)
        .bind(6, target.name)
        .bind(7, campaign->plan.itemIds[work.item])
        .bind(8, digest)
        .bind(9, outcomeName(outcome))
        .bind(10, reason)
        .run();
    return db_.lastInsertId();
}

int64_t CampaignStore::recordStart(int64_t runId, size_t unit, const std::string &digest,
                                   Seconds now) {
    // "Never sent twice" rests on this record: it must outlive a power loss
    // that strikes once the keys are out.
    const FullSync durable(db_);
    // The FullSync scope sets synchronous=FULL for this insert and restores NORMAL when it ends,
    // whether the insert succeeds or throws.
    return insertDelivery(runId, unit, digest, Outcome::Started, "", now);
}

int64_t CampaignStore::recordSkipped(int64_t runId, size_t unit, std::string_view reason,
                                     Seconds now) {
    // Skipped rows carry an empty digest and are not counted by the Since queries.
    return insertDelivery(runId, unit, "", Outcome::Skipped, reason, now);
}

void CampaignStore::recordOutcome(int64_t deliveryId, Outcome outcome, std::string_view reason) {
    db_.prepare("UPDATE deliveries SET outcome = ?, reason = ? WHERE id = ?")
        .bind(1, outcomeName(outcome))
        .bind(2, reason)
        .bind(3, deliveryId)
        .run();
    // Zero changes means the id matched no row.
    if (db_.changes() != 1)
        throw StoreError("no such delivery");
}

bool CampaignStore::deliveredSince(const Target &target, const std::string &itemId, Seconds since) {
    Statement query = db_.prepare(
        "SELECT 1 FROM deliveries WHERE target_kind = ? AND target_name = ? AND item_id = ?"
        " AND at >= ? AND outcome IN ('sent', 'started') LIMIT 1");
    query.bind(1, target.kind).bind(2, target.name).bind(3, itemId).bind(4, since);
    return query.step();
}

int64_t CampaignStore::deliveriesSince(Seconds since) {
    Statement query = db_.prepare(
        "SELECT count(*) FROM deliveries WHERE at >= ? AND outcome IN ('sent', 'started')");
    query.bind(1, since);
    // A missing row yields 0.
    return query.step() ? query.integer(0) : 0;
}

std::vector<Seconds> CampaignStore::deliveryTimesSince(Seconds since) {
    Statement query = db_.prepare("SELECT at FROM deliveries WHERE at >= ?"
                                  " AND outcome IN ('sent', 'started') ORDER BY at");
    query.bind(1, since);
    std::vector<Seconds> times;
    while (query.step())
        times.push_back(query.integer(0));
    return times;
}

std::vector<DeliveryRecord> CampaignStore::history(const HistoryFilter &filter) {
    // Every condition is a bound parameter; a condition left out matches all.
    Statement query = db_.prepare(
        "SELECT id, campaign_id, coalesce(run_id, 0), at, target_kind, target_name, item_id,"
        " digest, outcome, reason FROM deliveries"
        " WHERE (?1 IS NULL OR at >= ?1) AND (?2 IS NULL OR at < ?2)"
        " AND (?3 IS NULL OR target_name = ?3) AND (?4 IS NULL OR outcome = ?4)"
        " AND (?5 IS NULL OR campaign_id = ?5)"
        " ORDER BY at DESC, id DESC LIMIT ?6");
    // SQLite reads an unbound parameter as NULL, so each filter left unset passes its "?n IS NULL"
    // test.
    if (filter.from)
        query.bind(1, *filter.from);
    if (filter.until)
        query.bind(2, *filter.until);
    if (filter.targetName)
        query.bind(3, *filter.targetName);
    if (filter.outcome)
        query.bind(4, outcomeName(*filter.outcome));
    if (filter.campaignId)
        query.bind(5, *filter.campaignId);
    // limit is always bound; SQLite treats a negative LIMIT as no limit.
    query.bind(6, filter.limit);
    std::vector<DeliveryRecord> rows;
    while (query.step()) {
        DeliveryRecord row;
        row.id = query.integer(0);
        row.campaignId = query.integer(1);
        // Deliveries without a run come back with runId 0 through coalesce.
        row.runId = query.integer(2);
        row.at = query.integer(3);
        row.target = {query.text(4), query.text(5)};
        row.itemId = query.text(6);
        row.digest = query.text(7);
        // An outcome text not in kOutcomeNames reads as Started.
        row.outcome = outcomeNamed(query.text(8)).value_or(Outcome::Started);
        row.reason = query.text(9);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<CampaignCounts> CampaignStore::countsPerCampaign() {
    // The LEFT JOIN keeps campaigns with no deliveries, and their four counts come out 0 because
    // count ignores the NULL CASE results. Removed campaigns are included.
    Statement query = db_.prepare("SELECT c.id, c.name,"
                                  " count(CASE WHEN d.outcome = 'sent' THEN 1 END),"
                                  " count(CASE WHEN d.outcome = 'failed' THEN 1 END),"
                                  " count(CASE WHEN d.outcome = 'skipped' THEN 1 END),"
                                  " count(CASE WHEN d.outcome = 'started' THEN 1 END)"
                                  " FROM campaigns c LEFT JOIN deliveries d ON d.campaign_id = c.id"
                                  " GROUP BY c.id ORDER BY c.id");
    std::vector<CampaignCounts> counts;
    while (query.step())
        counts.push_back({query.integer(0), query.text(1), query.integer(2), query.integer(3),
                          query.integer(4), query.integer(5)});
    return counts;
}

std::optional<std::string> CampaignStore::setting(const std::string &key) {
    Statement query = db_.prepare("SELECT value FROM settings WHERE key = ?");
    query.bind(1, key);
    // nullopt for a missing key, distinct from a stored empty value.
    if (!query.step())
        return std::nullopt;
    return query.text(0);
}

void CampaignStore::setSetting(const std::string &key, const std::string &value) {
    // Upsert: an existing key has its value replaced.
    db_.prepare("INSERT INTO settings(key, value) VALUES(?, ?)"
                " ON CONFLICT(key) DO UPDATE SET value = excluded.value")
        .bind(1, key)
        .bind(2, value)
        .run();
}

} // namespace vorlane::store
