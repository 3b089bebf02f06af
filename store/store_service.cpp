#include "store/store_service.hpp"

#include "store/deal_history.hpp"
#include "store/pacing.hpp"
#include "store/schedule.hpp"

#include "base/json_depth.hpp"

#include <nlohmann/json.hpp>

namespace vorlane::store {

namespace {

using Json = nlohmann::json;

// What a page may send is small; deeper nesting is refused unparsed.
constexpr std::size_t kMaxDepth = 64;
constexpr Seconds kDefaultGuardHours = 24;

struct BadArgument : std::runtime_error {
    using std::runtime_error::runtime_error;
};

Json parseArgument(std::string_view text) {
    if (text.empty())
        return Json::object();
    if (!jsonNestingWithin(text, kMaxDepth))
        throw BadArgument("too deeply nested");
    Json json = Json::parse(text, nullptr, false);
    if (!json.is_object())
        throw BadArgument("not a JSON object");
    return json;
}

int64_t integerMember(const Json &json, const char *name) {
    if (!json.contains(name) || !json[name].is_number_integer())
        throw BadArgument(std::string(name) + " must be an integer");
    return json[name].get<int64_t>();
}

std::string textMember(const Json &json, const char *name) {
    if (!json.contains(name) || !json[name].is_string())
        throw BadArgument(std::string(name) + " must be a text");
    return json[name].get<std::string>();
}

std::string idText(const Json &id) {
    if (id.is_string())
        return id.get<std::string>();
    if (id.is_number_integer())
        return std::to_string(id.get<int64_t>());
    throw BadArgument("an item id must be a text or an integer");
}

CampaignPlan planFrom(const Json &json) {
    CampaignPlan plan;
    plan.name = textMember(json, "name");
    plan.templateText = textMember(json, "template");
    if (plan.name.empty())
        throw BadArgument("a campaign needs a name");
    const Json &items = json.value("items", Json());
    const Json &targets = json.value("targets", Json());
    if (!items.is_array() || items.empty() || !targets.is_array() || targets.empty())
        throw BadArgument("a campaign needs items and targets");
    for (const auto &item : items) {
        if (!item.is_object() || !item.contains("id"))
            throw BadArgument("every item needs an id");
        plan.itemIds.push_back(idText(item["id"]));
    }
    plan.itemsJson = items.dump();
    for (const auto &target : targets) {
        const std::string kind = textMember(target, "kind");
        if (kind != "qq" && kind != "wx")
            throw BadArgument("a target is a QQ group (qq) or a WeChat chat (wx)");
        plan.targets.push_back({kind, textMember(target, "name")});
    }
    const auto pacing = pacingFromJson(json.value("pacing", Json::object()).dump());
    const auto schedule = scheduleFromJson(json.value("schedule", Json{{"kind", "manual"}}).dump());
    if (!pacing || !schedule)
        throw BadArgument("the pacing or the schedule does not hold");
    plan.pacingJson = pacingToJson(*pacing);
    plan.scheduleJson = scheduleToJson(*schedule);
    return plan;
}

Json outcomeJson(const std::optional<Outcome> &outcome) {
    return outcome ? Json(outcomeName(*outcome)) : Json();
}

Json progressJson(const RunProgress &progress) {
    Json units = Json::array();
    for (const auto &unit : progress.units)
        units.push_back(outcomeJson(unit));
    return {{"run", progress.runId},
            {"total", progress.total},
            {"resumeAt", progress.resumeAt},
            {"interrupted", progress.interrupted},
            {"units", units}};
}

Json deliveryJson(const DeliveryRecord &row) {
    return {
        {"id", row.id},        {"campaign", row.campaignId}, {"run", row.runId},
        {"at", row.at},        {"kind", row.target.kind},    {"target", row.target.name},
        {"item", row.itemId},  {"digest", row.digest},       {"outcome", outcomeName(row.outcome)},
        {"reason", row.reason}};
}

const Json kDefaultSettings = {{"guardHours", kDefaultGuardHours}};

} // namespace

StoreService::StoreService(CampaignStore &store, Clock now, LocalOffset offset, uint64_t seed)
    : store_(store), now_(std::move(now)), offset_(std::move(offset)), random_(seed) {}

void StoreService::markSeen() {
    const Seconds now = now_();
    if (auto last = store_.setting("lastSeen"); last && missed_.empty()) {
        const Seconds lastSeen = std::stoll(*last);
        for (const auto &campaign : store_.campaigns())
            if (auto schedule = scheduleFromJson(campaign.plan.scheduleJson))
                for (Seconds at : missedRuns(*schedule, lastSeen, now, offset_))
                    // Seen last a little before the run, then closed: it ran.
                    if (!store_.ranSince(campaign.id, at))
                        missed_.emplace_back(campaign.id, at);
    }
    store_.setSetting("lastSeen", std::to_string(now));
}

// A campaign's pacing, or one the page gives before there is a campaign
// (the estimate shown while the user sets a broadcast up).
Pacing StoreService::pacingOf(const nlohmann::json &arg) {
    if (arg.contains("pacing")) {
        const auto pacing = pacingFromJson(arg["pacing"].dump());
        if (!pacing)
            throw BadArgument("the pacing does not hold");
        return *pacing;
    }
    const auto campaign = store_.campaign(integerMember(arg, "campaign"));
    if (!campaign)
        throw BadArgument("no such campaign");
    return pacingFromJson(campaign->plan.pacingJson).value_or(Pacing{});
}

std::string StoreService::handle(std::string_view function, std::string_view argument) {
    try {
        const Json arg = parseArgument(argument);
        const Seconds now = now_();
        if (function == "addCampaign")
            return Json{{"id", store_.addCampaign(planFrom(arg), now)}}.dump();
        if (function == "campaigns") {
            Json list = Json::array();
            for (const auto &campaign : store_.campaigns()) {
                Json entry{{"id", campaign.id},
                           {"name", campaign.plan.name},
                           {"template", campaign.plan.templateText},
                           {"items", Json::parse(campaign.plan.itemsJson)},
                           {"targets", Json::array()},
                           {"pacing", Json::parse(campaign.plan.pacingJson)},
                           {"schedule", Json::parse(campaign.plan.scheduleJson)},
                           {"createdAt", campaign.createdAt},
                           {"nextRun", nullptr},
                           {"unfinished", nullptr}};
                for (const auto &target : campaign.plan.targets)
                    entry["targets"].push_back({{"kind", target.kind}, {"name", target.name}});
                if (auto schedule = scheduleFromJson(campaign.plan.scheduleJson))
                    if (auto next = nextRun(*schedule, now, offset_))
                        entry["nextRun"] = *next;
                if (auto run = store_.unfinishedRun(campaign.id))
                    entry["unfinished"] = progressJson(store_.progress(*run));
                list.push_back(std::move(entry));
            }
            return list.dump();
        }
        if (function == "removeCampaign") {
            store_.removeCampaign(integerMember(arg, "id"), now);
            return Json{{"ok", true}}.dump();
        }
        if (function == "startRun") {
            const int64_t campaign = integerMember(arg, "campaign");
            if (!store_.campaign(campaign))
                throw BadArgument("no such campaign");
            auto run = store_.unfinishedRun(campaign);
            if (run && !arg.value("resume", false)) {
                store_.finishRun(*run, now, "abandoned");
                run.reset();
            }
            const int64_t id = run ? *run : store_.startRun(campaign, now);
            return progressJson(store_.progress(id)).dump();
        }
        if (function == "progress")
            return progressJson(store_.progress(integerMember(arg, "run"))).dump();
        if (function == "deliveryStart") {
            const int64_t run = integerMember(arg, "run");
            const int64_t unit = integerMember(arg, "unit");
            const Campaign &campaign = store_.campaignOfRun(run);
            if (unit < 0 || static_cast<size_t>(unit) >=
                                campaign.plan.itemIds.size() * campaign.plan.targets.size())
                throw BadArgument("no such unit");
            const WorkUnit work = CampaignStore::unitAt(campaign, static_cast<size_t>(unit));
            const Json settings = Json::parse(handle("settings", ""));
            const Seconds window = settings.value("guardHours", kDefaultGuardHours) * 3600;
            if (!arg.value("force", false) &&
                store_.deliveredSince(campaign.plan.targets[work.target],
                                      campaign.plan.itemIds[work.item], now - window))
                return Json{{"delivery", store_.recordSkipped(run, static_cast<size_t>(unit),
                                                              "duplicate", now)},
                            {"skipped", "duplicate"}}
                    .dump();
            const std::string digest = arg.value("digest", std::string());
            return Json{
                {"delivery", store_.recordStart(run, static_cast<size_t>(unit), digest, now)}}
                .dump();
        }
        if (function == "deliveryOutcome") {
            const auto outcome = outcomeNamed(textMember(arg, "outcome"));
            if (!outcome || *outcome == Outcome::Started)
                throw BadArgument("an outcome is sent, failed or skipped");
            store_.recordOutcome(integerMember(arg, "delivery"), *outcome,
                                 arg.value("reason", std::string()));
            return Json{{"ok", true}}.dump();
        }
        if (function == "finishRun") {
            const std::string state = arg.value("state", std::string("done"));
            if (state != "done" && state != "stopped")
                throw BadArgument("a run ends done or stopped");
            store_.finishRun(integerMember(arg, "run"), now, state);
            return Json{{"ok", true}}.dump();
        }
        if (function == "nextSlot" || function == "estimateEnd") {
            const Pacing pacing = pacingOf(arg);
            const auto recent = store_.deliveryTimesSince(now - 3600);
            if (function == "estimateEnd") {
                const int64_t remaining = integerMember(arg, "remaining");
                const Seconds each = arg.value("deliverySeconds", Seconds{10});
                return Json{{"at", estimateEnd(pacing, now,
                                               static_cast<size_t>(std::max<int64_t>(remaining, 0)),
                                               each, recent, offset_)}}
                    .dump();
            }
            const Seconds gap = arg.value("first", false) ? 0 : drawGap(pacing, random_);
            const Seconds at = nextSlot(pacing, now + gap, recent, offset_);
            return Json{{"at", at}, {"gap", gap}, {"wait", at - now}}.dump();
        }
        if (function == "history") {
            HistoryFilter filter;
            if (arg.contains("from"))
                filter.from = integerMember(arg, "from");
            if (arg.contains("until"))
                filter.until = integerMember(arg, "until");
            if (arg.contains("target"))
                filter.targetName = textMember(arg, "target");
            if (arg.contains("outcome")) {
                filter.outcome = outcomeNamed(textMember(arg, "outcome"));
                if (!filter.outcome)
                    throw BadArgument("no such outcome");
            }
            if (arg.contains("campaign"))
                filter.campaignId = integerMember(arg, "campaign");
            if (arg.contains("limit"))
                filter.limit = std::clamp<int64_t>(integerMember(arg, "limit"), 1, 100000);
            Json rows = Json::array();
            for (const auto &row : store_.history(filter))
                rows.push_back(deliveryJson(row));
            return rows.dump();
        }
        if (function == "counts") {
            Json list = Json::array();
            for (const auto &c : store_.countsPerCampaign())
                list.push_back({{"campaign", c.campaignId},
                                {"name", c.name},
                                {"sent", c.sent},
                                {"failed", c.failed},
                                {"skipped", c.skipped},
                                {"started", c.started}});
            return list.dump();
        }
        if (function == "settings") {
            Json settings = kDefaultSettings;
            if (auto saved = store_.setting("guardHours"))
                settings["guardHours"] = std::stoll(*saved);
            settings["pacing"] = Json::parse(pacingToJson(Pacing{}));
            if (auto saved = store_.setting("pacing"))
                if (auto pacing = pacingFromJson(*saved))
                    settings["pacing"] = Json::parse(pacingToJson(*pacing));
            return settings.dump();
        }
        if (function == "saveSettings") {
            if (arg.contains("guardHours")) {
                const int64_t hours = integerMember(arg, "guardHours");
                if (hours < 0 || hours > 24 * 365)
                    throw BadArgument("guardHours is 0 to a year");
                store_.setSetting("guardHours", std::to_string(hours));
            }
            if (arg.contains("pacing")) {
                const auto pacing = pacingFromJson(arg["pacing"].dump());
                if (!pacing)
                    throw BadArgument("the pacing does not hold");
                store_.setSetting("pacing", pacingToJson(*pacing));
            }
            return handle("settings", "");
        }
        if (function == "addDeal" || function == "deals")
            return dealCommand(store_.database(), function, arg, now);
        if (function == "missedRuns") {
            Json list = Json::array();
            for (const auto &[campaign, at] : missed_)
                if (auto found = store_.campaign(campaign))
                    list.push_back(
                        {{"campaign", campaign}, {"name", found->plan.name}, {"at", at}});
            return list.dump();
        }
        return Json{{"error", "no such function"}}.dump();
    } catch (const BadArgument &error) {
        return Json{{"error", error.what()}}.dump();
    } catch (const StoreError &error) {
        return Json{{"error", error.what()}}.dump();
    } catch (const Json::exception &error) {
        return Json{{"error", error.what()}}.dump();
    }
}

} // namespace vorlane::store
