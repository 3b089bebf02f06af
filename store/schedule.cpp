/*
 * Parses and writes the JSON form of a campaign's schedule and computes its run times.
 * scheduleFromJson builds a Schedule whose daily minutes are sorted and free of duplicates, and
 * scheduleToJson writes it back in the same form. nextRun and missedRuns walk those minutes in
 * order to yield moments in ascending order. Daily times are local wall-clock minutes, turned into
 * UTC moments through toUtc with the injected offset.
 */
#include "store/schedule.hpp"

#include "store/pacing.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace vorlane::store {

namespace {

using Json = nlohmann::json;

} // namespace

std::optional<Schedule> scheduleFromJson(std::string_view text) {
    const Json json = Json::parse(text, nullptr, false);
    // With exceptions off, a text that is not JSON parses to a discarded value. That value is not
    // an object, so the text is refused here.
    if (!json.is_object() || !json.contains("kind") || !json["kind"].is_string())
        return std::nullopt;
    Schedule schedule;
    const std::string kind = json["kind"].get<std::string>();
    try {
        if (kind == "manual") {
            schedule.kind = Schedule::Kind::Manual;
        } else if (kind == "once") {
            schedule.kind = Schedule::Kind::Once;
            // A missing at, or an at that is not a number, makes at() or get throw a
            // Json::exception, which is caught below.
            schedule.onceAt = json.at("at").get<Seconds>();
        } else if (kind == "daily") {
            schedule.kind = Schedule::Kind::Daily;
            // A missing times member throws, as does any element that is not a string. Any string
            // that is not HH:MM refuses the whole schedule.
            for (const auto &time : json.at("times")) {
                const auto minute = minuteOfDay(time.get<std::string>());
                if (!minute)
                    return std::nullopt;
                schedule.dailyMinutes.push_back(*minute);
            }
            // For example, 20:30, 09:00, 09:00 becomes 540, 1230.
            std::sort(schedule.dailyMinutes.begin(), schedule.dailyMinutes.end());
            schedule.dailyMinutes.erase(
                std::unique(schedule.dailyMinutes.begin(), schedule.dailyMinutes.end()),
                schedule.dailyMinutes.end());
            if (schedule.dailyMinutes.empty())
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    } catch (const Json::exception &) {
        return std::nullopt;
    }
    return schedule;
}

std::string scheduleToJson(const Schedule &schedule) {
    switch (schedule.kind) {
    case Schedule::Kind::Once:
        return Json{{"kind", "once"}, {"at", schedule.onceAt}}.dump();
    case Schedule::Kind::Daily: {
        Json times = Json::array();
        for (int minute : schedule.dailyMinutes)
            times.push_back(clockText(minute));
        return Json{{"kind", "daily"}, {"times", times}}.dump();
    }
    case Schedule::Kind::Manual:
        break;
    }
    return Json{{"kind", "manual"}}.dump();
}

std::optional<Seconds> nextRun(const Schedule &schedule, Seconds after, const LocalOffset &offset) {
    switch (schedule.kind) {
    case Schedule::Kind::Manual:
        return std::nullopt;
    case Schedule::Kind::Once:
        // The check is strict: a once plan set exactly at after counts as done.
        if (schedule.onceAt > after)
            return schedule.onceAt;
        return std::nullopt;
    case Schedule::Kind::Daily:
        break;
    }
    // Today's times, then tomorrow's: one of them lies ahead (two days cover
    // a day that a clock change made shorter).
    const Seconds today = localDayStart(toLocal(after, offset));
    // Looks at three local days: today, tomorrow and the day after.
    for (Seconds day = today; day <= today + 2 * kDay; day += kDay)
        for (int minute : schedule.dailyMinutes) {
            // For example, when after is 10:00 local with times 09:00 and 20:30, today's 09:00 is
            // not later, so today's 20:30 is returned.
            const Seconds at = toUtc(day + minute * 60, offset);
            if (at > after)
                return at;
        }
    return std::nullopt;
}

std::vector<Seconds> missedRuns(const Schedule &schedule, Seconds lastSeen, Seconds now,
                                const LocalOffset &offset) {
    std::vector<Seconds> missed;
    if (schedule.kind == Schedule::Kind::Once) {
        if (schedule.onceAt > lastSeen && schedule.onceAt <= now)
            missed.push_back(schedule.onceAt);
        return missed;
    }
    // Manual plans, and a clock that did not move forward, give no missed runs.
    if (schedule.kind != Schedule::Kind::Daily || now <= lastSeen)
        return missed;
    // Day by day, each day's times once: a clock years back costs no more
    // than the look-back allows.
    const Seconds from = std::max(lastSeen, now - kMissedLookBack);
    const Seconds lastDay = localDayStart(toLocal(now, offset)) + kDay;
    // Starts one day before from's local day and ends one day after now's, so a time that toUtc
    // shifts across a day boundary is still met. The window test then keeps only moments in (from,
    // now].
    for (Seconds day = localDayStart(toLocal(from, offset)) - kDay; day <= lastDay; day += kDay)
        for (int minute : schedule.dailyMinutes) {
            const Seconds at = toUtc(day + minute * 60, offset);
            // Checking against the last moment kept holds the list ascending and drops a moment
            // met twice, such as two local times that map to one UTC instant.
            if (at > from && at <= now && (missed.empty() || at > missed.back()))
                missed.push_back(at);
        }
    // With a time every minute over seven days there are 10080 runs, so the earliest 10030 are
    // dropped.
    if (missed.size() > kMaxMissedRuns)
        missed.erase(missed.begin(), missed.end() - static_cast<std::ptrdiff_t>(kMaxMissedRuns));
    return missed;
}

} // namespace vorlane::store
