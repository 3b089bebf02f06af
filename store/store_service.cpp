/*
 * Turns each store command from the page into a call on CampaignStore. handle parses the argument
 * text, picks a member function from a table indexed by command number, passes it the clock's
 * current time, and returns the resulting JSON as text. BadArgument, StoreError and JSON
 * exceptions all become {"error":...} answers, so a handler reports a bad request simply by
 * throwing. Besides the store, the service keeps a clock, a local-time offset used by scheduling
 * and pacing, and a seeded random generator that draws pacing gaps. markSeen collects runs
 * scheduled while the program was closed into missed_, and the missedRuns command reports them.
 */
#include "store/store_service.hpp"

#include "store/deal_history.hpp"
#include "store/pacing.hpp"
#include "store/schedule.hpp"
#include "store/store_json.hpp"

#include "channel/command_table.hpp"

#include <algorithm>
#include <array>

namespace vorlane::store {

namespace {

// Guard window used when no guardHours setting is saved; deliveryStart multiplies it by 3600, so
// 24 gives an 86400-second look-back for duplicates.
constexpr Seconds kDefaultGuardHours = 24;
// Lowest command number; handle subtracts it to index kHandlers, and the static_assert checks that
// both tables start here.
constexpr uint32_t kFirstCommand = store_command::AddCampaign;

// Answer for commands that have nothing to return beyond success.
Json ok() {
    return Json{{"ok", true}};
}

} // namespace

// The seed fixes the sequence of pacing gaps that nextSlot draws.
StoreService::StoreService(CampaignStore &store, Clock now, LocalOffset offset, uint64_t seed)
    : store_(store), now_(std::move(now)), offset_(std::move(offset)), random_(seed) {}

void StoreService::markSeen() {
    // On the first call no lastSeen setting exists yet, so nothing counts as missed; later calls
    // check each campaign's schedule between the stored time and now.
    const Seconds now = now_();
    // Runs are looked for only while missed_ is empty, so once some are found, later calls only
    // advance lastSeen.
    if (auto last = store_.setting("lastSeen"); last && missed_.empty()) {
        const Seconds lastSeen = std::stoll(*last);
        for (const auto &campaign : store_.campaigns())
            if (auto schedule = scheduleFromJson(campaign.plan.scheduleJson))
                for (Seconds at : store::missedRuns(*schedule, lastSeen, now, offset_))
                    // Seen last a little before the run, then closed: it ran.
                    if (!store_.ranSince(campaign.id, at))
                        missed_.emplace_back(campaign.id, at);
    }
    // Written on every call, so the window for missed runs starts at the last time the program was
    // noted running.
    store_.setSetting("lastSeen", std::to_string(now));
}

// The number is checked before the argument is parsed, so an unknown command answers "no such
// function" even when its argument is malformed.
std::string StoreService::handle(uint32_t number, std::string_view argument) {
    using Handler = Json (StoreService::*)(const Json &, Seconds);
    // The number is kept beside the handler so the static_assert can check the table's order.
    struct Entry {
        uint32_t number;
        Handler handler;
    };
    namespace cmd = store_command;
    // Indexed by the command's number less the first one's.
    static constexpr std::array<Entry, kStoreCommands.size()> kHandlers{{
        {cmd::AddCampaign, &StoreService::addCampaign},
        {cmd::Campaigns, &StoreService::campaigns},
        {cmd::RemoveCampaign, &StoreService::removeCampaign},
        {cmd::StartRun, &StoreService::startRun},
        {cmd::Progress, &StoreService::progress},
        {cmd::DeliveryStart, &StoreService::deliveryStart},
        {cmd::DeliveryOutcome, &StoreService::deliveryOutcome},
        {cmd::FinishRun, &StoreService::finishRun},
        {cmd::NextSlot, &StoreService::nextSlot},
        {cmd::EstimateEnd, &StoreService::estimateEnd},
        {cmd::History, &StoreService::history},
        {cmd::Counts, &StoreService::counts},
        {cmd::Settings, &StoreService::settings},
        {cmd::SaveSettings, &StoreService::saveSettings},
        {cmd::MissedRuns, &StoreService::missedRuns},
        {cmd::AddDeal, &StoreService::addDeal},
        {cmd::Deals, &StoreService::deals},
    }};
    // Evaluated at compile time; the array's size comes from kStoreCommands, so a command without
    // a handler in the same position fails the build.
    static_assert(
        [] {
            for (std::size_t i = 0; i < kHandlers.size(); ++i)
                if (kHandlers[i].number != kFirstCommand + i ||
                    kStoreCommands[i].number != kFirstCommand + i)
                    return false;
            return true;
        }(),
        "one handler per store command, in the order of their numbers");
    // Testing number < kFirstCommand first keeps the unsigned subtraction from wrapping; with 17
    // handlers, index 17 or more is refused.
    if (number < kFirstCommand || number - kFirstCommand >= kHandlers.size())
        return errorText("no such function");
    try {
        const Json arg = parseArgument(argument);
        // The clock is read once here, so every step of one command sees the same time.
        return (this->*kHandlers[number - kFirstCommand].handler)(arg, now_()).dump();
    } catch (const BadArgument &error) {
        return errorText(error.what());
    } catch (const StoreError &error) {
        return errorText(error.what());
    } catch (const Json::exception &error) {
        // Also covers type errors from arg.value when a member such as resume or force has the
        // wrong JSON type.
        return errorText(error.what());
    }
}

// Linear search by name, then the same path as a numbered call.
std::string StoreService::handle(std::string_view function, std::string_view argument) {
    for (const Command &command : kStoreCommands)
        if (command.name == function)
            return handle(command.number, argument);
    return errorText("no such function");
}

// planFrom checks the page's description before anything is written; the answer carries the new
// campaign's id.
Json StoreService::addCampaign(const Json &arg, Seconds now) {
    return Json{{"id", store_.addCampaign(planFrom(arg), now)}};
}

Json StoreService::campaigns(const Json &, Seconds now) {
    Json list = Json::array();
    for (const auto &campaign : store_.campaigns()) {
        Json entry = campaignJson(campaign);
        // nextRun is added only when scheduleFromJson and nextRun both yield a value, and
        // unfinished only when the campaign has an open run.
        if (auto schedule = scheduleFromJson(campaign.plan.scheduleJson))
            if (auto next = nextRun(*schedule, now, offset_))
                entry["nextRun"] = *next;
        if (auto run = store_.unfinishedRun(campaign.id))
            entry["unfinished"] = progressJson(store_.progress(*run));
        list.push_back(std::move(entry));
    }
    return list;
}

Json StoreService::removeCampaign(const Json &arg, Seconds now) {
    store_.removeCampaign(integerMember(arg, "id"), now);
    return ok();
}

// Without resume:true, an unfinished run is closed as abandoned and a new run is started; with it,
// that run continues. Either way the answer is the chosen run's progress.
Json StoreService::startRun(const Json &arg, Seconds now) {
    const int64_t campaign = integerMember(arg, "campaign");
    if (!store_.campaign(campaign))
        throw BadArgument("no such campaign");
    auto run = store_.unfinishedRun(campaign);
    if (run && !arg.value("resume", false)) {
        store_.finishRun(*run, now, "abandoned");
        run.reset();
    }
    const int64_t id = run ? *run : store_.startRun(campaign, now);
    return progressJson(store_.progress(id));
}

Json StoreService::progress(const Json &arg, Seconds) {
    return progressJson(store_.progress(integerMember(arg, "run")));
}

Json StoreService::deliveryStart(const Json &arg, Seconds now) {
    const int64_t run = integerMember(arg, "run");
    const int64_t unit = integerMember(arg, "unit");
    const Campaign &campaign = store_.campaignOfRun(run);
    // Units number every item–target pair, so the valid range is 0 to items×targets−1; for
    // example, 3 items and 4 targets allow units 0 to 11, which unitAt maps to a pair.
    if (unit < 0 ||
        static_cast<size_t>(unit) >= campaign.plan.itemIds.size() * campaign.plan.targets.size())
        throw BadArgument("no such unit");
    const WorkUnit work = CampaignStore::unitAt(campaign, static_cast<size_t>(unit));
    // Read from the saved settings on each call; guardHours 2 gives a window of 7200 seconds.
    const Seconds window = currentSettings().value("guardHours", kDefaultGuardHours) * 3600;
    // A duplicate is still recorded against the unit, as skipped; force:true bypasses the check
    // and records a start.
    if (!arg.value("force", false) &&
        store_.deliveredSince(campaign.plan.targets[work.target], campaign.plan.itemIds[work.item],
                              now - window))
        return Json{
            {"delivery", store_.recordSkipped(run, static_cast<size_t>(unit), "duplicate", now)},
            {"skipped", "duplicate"}};
    const std::string digest = arg.value("digest", std::string());
    return Json{{"delivery", store_.recordStart(run, static_cast<size_t>(unit), digest, now)}};
}

Json StoreService::deliveryOutcome(const Json &arg, Seconds) {
    const auto outcome = outcomeNamed(textMember(arg, "outcome"));
    // Started is refused because deliveryStart already records the start; only final outcomes
    // arrive here.
    if (!outcome || *outcome == Outcome::Started)
        throw BadArgument("an outcome is sent, failed or skipped");
    store_.recordOutcome(integerMember(arg, "delivery"), *outcome,
                         arg.value("reason", std::string()));
    return ok();
}

Json StoreService::finishRun(const Json &arg, Seconds now) {
    // Defaults to done; abandoned is left to startRun when it replaces an unfinished run.
    const std::string state = arg.value("state", std::string("done"));
    if (state != "done" && state != "stopped")
        throw BadArgument("a run ends done or stopped");
    store_.finishRun(integerMember(arg, "run"), now, state);
    return ok();
}

Json StoreService::nextSlot(const Json &arg, Seconds now) {
    // Deliveries from the last hour constrain the slot. wait is the number of seconds from now to
    // the slot; a slot at now+95 gives wait 95.
    const Pacing pacing = pacingOf(arg);
    const auto recent = store_.deliveryTimesSince(now - 3600);
    // first:true draws no gap; any other call advances random_, so the gaps depend on the seed and
    // on the order of calls.
    const Seconds gap = arg.value("first", false) ? 0 : drawGap(pacing, random_);
    const Seconds at = store::nextSlot(pacing, now + gap, recent, offset_);
    return Json{{"at", at}, {"gap", gap}, {"wait", at - now}};
}

Json StoreService::estimateEnd(const Json &arg, Seconds now) {
    const Pacing pacing = pacingOf(arg);
    const auto recent = store_.deliveryTimesSince(now - 3600);
    const int64_t remaining = integerMember(arg, "remaining");
    const Seconds each = arg.value("deliverySeconds", Seconds{10});
    const auto end = store::estimateEnd(
        pacing, now, static_cast<size_t>(std::max<int64_t>(remaining, 0)), each, recent, offset_);
    if (!end)
        return Json{{"error", "too many deliveries or too far ahead to estimate"}};
    return Json{{"at", *end}};
}

Json StoreService::history(const Json &arg, Seconds) {
    // Every filter member is optional and is checked only when present.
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
    return rows;
}

Json StoreService::counts(const Json &, Seconds) {
    Json list = Json::array();
    for (const auto &c : store_.countsPerCampaign())
        list.push_back(countsJson(c));
    return list;
}

Json StoreService::currentSettings() {
    // Defaults first, then saved values override them; a saved pacing that pacingFromJson rejects
    // leaves Pacing{}. The pacing's JSON text is parsed back so it is embedded as an object.
    Json settings{{"guardHours", kDefaultGuardHours}};
    if (auto saved = store_.setting("guardHours"))
        settings["guardHours"] = std::stoll(*saved);
    settings["pacing"] = Json::parse(pacingToJson(Pacing{}));
    if (auto saved = store_.setting("pacing"))
        if (auto pacing = pacingFromJson(*saved))
            settings["pacing"] = Json::parse(pacingToJson(*pacing));
    return settings;
}

Json StoreService::settings(const Json &, Seconds) {
    return currentSettings();
}

Json StoreService::saveSettings(const Json &arg, Seconds) {
    // Members are saved one at a time, so a valid guardHours is kept even when the pacing that
    // follows throws. The upper bound, 24*365, is 8760 hours.
    if (arg.contains("guardHours")) {
        const int64_t hours = integerMember(arg, "guardHours");
        if (hours < 0 || hours > 24 * 365)
            throw BadArgument("guardHours is 0 to a year");
        store_.setSetting("guardHours", std::to_string(hours));
    }
    if (arg.contains("pacing"))
        store_.setSetting("pacing", pacingToJson(pacingMember(arg, "pacing")));
    return currentSettings();
}

Json StoreService::missedRuns(const Json &, Seconds) {
    Json list = Json::array();
    // Campaigns removed after markSeen found their runs are left out.
    for (const auto &[campaign, at] : missed_)
        if (auto found = store_.campaign(campaign))
            list.push_back({{"campaign", campaign}, {"name", found->plan.name}, {"at", at}});
    return list;
}

// A campaign's pacing, or one the page gives before there is a campaign
// (the estimate shown while the user sets a broadcast up).
Pacing StoreService::pacingOf(const Json &arg) {
    // A pacing member takes precedence over campaign; with neither present, integerMember throws
    // BadArgument. A campaign whose stored pacing does not parse uses Pacing{}.
    if (arg.contains("pacing"))
        return pacingMember(arg, "pacing");
    const auto campaign = store_.campaign(integerMember(arg, "campaign"));
    if (!campaign)
        throw BadArgument("no such campaign");
    return pacingFromJson(campaign->plan.pacingJson).value_or(Pacing{});
}

Json StoreService::addDeal(const Json &arg, Seconds now) {
    // The deal commands work on the store's database directly rather than through CampaignStore.
    return addDealJson(store_.database(), arg, now);
}

Json StoreService::deals(const Json &arg, Seconds) {
    return dealsJson(store_.database(), arg);
}

} // namespace vorlane::store
