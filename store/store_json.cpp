/*
 * Turns the page's JSON arguments into store values, and store values into JSON answers.
 * parseArgument checks nesting depth before parsing and yields an object. integerMember,
 * textMember and planFrom then pull typed members from it, throwing BadArgument with a message for
 * the page on any member that breaks the rules. planFrom also normalizes a campaign's pacing and
 * schedule by parsing them and writing them again. The remaining functions build the JSON for
 * runs, deliveries, counts, campaigns and error answers.
 */
#include "store/store_json.hpp"

#include "store/schedule.hpp"

#include "base/json_depth.hpp"

namespace vorlane::store {

namespace {

// What a page may send is small; deeper nesting is refused unparsed.
constexpr std::size_t kMaxDepth = 64;

// A string id is kept as it is and an integer becomes its decimal text, so 42 becomes "42". A
// float or any other type is refused.
std::string idText(const Json &id) {
    if (id.is_string())
        return id.get<std::string>();
    if (id.is_number_integer())
        return std::to_string(id.get<int64_t>());
    throw BadArgument("an item id must be a text or an integer");
}

// An absent outcome becomes JSON null.
Json outcomeJson(const std::optional<Outcome> &outcome) {
    return outcome ? Json(outcomeName(*outcome)) : Json();
}

} // namespace

Json parseArgument(std::string_view text) {
    // An empty argument text counts as no arguments, so it gives an empty object.
    if (text.empty())
        return Json::object();
    // Depth is checked on the raw text first, so a deeply nested document never reaches the
    // parser.
    if (!jsonNestingWithin(text, kMaxDepth))
        throw BadArgument("too deeply nested");
    // A parse error yields a discarded value instead of throwing. That value is not an object, so
    // it is refused below along with arrays and scalars.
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

Pacing pacingMember(const Json &json, const char *name) {
    // Runs the member's text through pacingFromJson, so a page's pacing meets the same bounds as a
    // stored one.
    const auto pacing = pacingFromJson(json[name].dump());
    if (!pacing)
        throw BadArgument("the pacing does not hold");
    return *pacing;
}

CampaignPlan planFrom(const Json &json) {
    CampaignPlan plan;
    plan.name = textMember(json, "name");
    plan.templateText = textMember(json, "template");
    // Both members are read before this check, so a missing template is reported ahead of an empty
    // name.
    if (plan.name.empty())
        throw BadArgument("a campaign needs a name");
    // A missing items or targets member gives null, which fails the array test below.
    const Json &items = json.value("items", Json());
    const Json &targets = json.value("targets", Json());
    if (!items.is_array() || items.empty() || !targets.is_array() || targets.empty())
        throw BadArgument("a campaign needs items and targets");
    for (const auto &item : items) {
        if (!item.is_object() || !item.contains("id"))
            throw BadArgument("every item needs an id");
        // Only the ids are kept as text; the whole items array is stored as dump writes it.
        plan.itemIds.push_back(idText(item["id"]));
    }
    plan.itemsJson = items.dump();
    for (const auto &target : targets) {
        const std::string kind = textMember(target, "kind");
        if (kind != "qq" && kind != "wx")
            throw BadArgument("a target is a QQ group (qq) or a WeChat chat (wx)");
        plan.targets.push_back({kind, textMember(target, "name")});
    }
    // An absent pacing parses as {} and so takes Pacing's defaults. An absent schedule is manual.
    const auto pacing = pacingFromJson(json.value("pacing", Json::object()).dump());
    const auto schedule = scheduleFromJson(json.value("schedule", Json{{"kind", "manual"}}).dump());
    if (!pacing || !schedule)
        throw BadArgument("the pacing or the schedule does not hold");
    // Both are stored in the form their writers produce, so daily times ["9:00"] come back as
    // "09:00".
    plan.pacingJson = pacingToJson(*pacing);
    plan.scheduleJson = scheduleToJson(*schedule);
    return plan;
}

Json progressJson(const RunProgress &progress) {
    Json units = Json::array();
    // Gives one entry per unit, with null for a unit without an outcome.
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

Json countsJson(const CampaignCounts &c) {
    return {{"campaign", c.campaignId}, {"name", c.name},       {"sent", c.sent},
            {"failed", c.failed},       {"skipped", c.skipped}, {"started", c.started}};
}

Json campaignJson(const Campaign &campaign) {
    Json targets = Json::array();
    for (const auto &target : campaign.plan.targets)
        targets.push_back({{"kind", target.kind}, {"name", target.name}});
    // The stored JSON texts are parsed back into values. In this function, nextRun and unfinished
    // are always null.
    return {{"id", campaign.id},
            {"name", campaign.plan.name},
            {"template", campaign.plan.templateText},
            {"items", Json::parse(campaign.plan.itemsJson)},
            {"targets", std::move(targets)},
            {"pacing", Json::parse(campaign.plan.pacingJson)},
            {"schedule", Json::parse(campaign.plan.scheduleJson)},
            {"createdAt", campaign.createdAt},
            {"nextRun", nullptr},
            {"unfinished", nullptr}};
}

// The JSON writer escapes the reason, so quotes inside it leave the answer valid JSON.
std::string errorText(std::string_view reason) {
    return Json{{"error", reason}}.dump();
}

} // namespace vorlane::store
