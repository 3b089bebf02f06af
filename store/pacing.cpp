#include "store/pacing.hpp"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace vorlane::store {

namespace {

constexpr Seconds kMaxGap = 24 * 3600;

using Json = nlohmann::json;

// Local minutes from midnight of a moment.
int minuteAt(Seconds utc, const LocalOffset &offset) {
    const Seconds local = toLocal(utc, offset);
    return static_cast<int>((local - localDayStart(local)) / 60);
}

// The end of the quiet stretch that holds utc.
Seconds quietEnd(const QuietHours &quiet, Seconds utc, const LocalOffset &offset) {
    const Seconds local = toLocal(utc, offset);
    Seconds end = localDayStart(local) + quiet.endMinute * 60;
    if (end <= local)
        end += kDay;
    return toUtc(end, offset);
}

} // namespace

std::optional<int> minuteOfDay(std::string_view text) {
    int hours = 0, minutes = 0;
    char tail = 0;
    const std::string owned(text);
    if (std::sscanf(owned.c_str(), "%2d:%2d%c", &hours, &minutes, &tail) != 2 || hours < 0 ||
        hours > 23 || minutes < 0 || minutes > 59)
        return std::nullopt;
    return hours * 60 + minutes;
}

std::optional<Pacing> pacingFromJson(std::string_view text) {
    const Json json = Json::parse(text, nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    Pacing pacing;
    try {
        pacing.minGap = json.value("minGap", pacing.minGap);
        pacing.maxGap = json.value("maxGap", pacing.maxGap);
        pacing.perHour = json.value("perHour", pacing.perHour);
        if (json.contains("quiet") && !json["quiet"].is_null()) {
            const auto start = minuteOfDay(json["quiet"].at("start").get<std::string>());
            const auto end = minuteOfDay(json["quiet"].at("end").get<std::string>());
            if (!start || !end)
                return std::nullopt;
            pacing.quiet = QuietHours{*start, *end};
        }
    } catch (const Json::exception &) {
        return std::nullopt;
    }
    // A gap past a day or a cap past one a second is a typing slip, and
    // would overflow the slot arithmetic if unbounded.
    if (pacing.minGap < 0 || pacing.maxGap < pacing.minGap || pacing.maxGap > kMaxGap ||
        pacing.perHour < 0 || pacing.perHour > 3600)
        return std::nullopt;
    return pacing;
}

std::string pacingToJson(const Pacing &pacing) {
    Json json{{"minGap", pacing.minGap}, {"maxGap", pacing.maxGap}, {"perHour", pacing.perHour}};
    if (pacing.quiet)
        json["quiet"] = {{"start", clockText(pacing.quiet->startMinute)},
                         {"end", clockText(pacing.quiet->endMinute)}};
    return json.dump();
}

Seconds drawGap(const Pacing &pacing, std::mt19937_64 &random) {
    return std::uniform_int_distribution<Seconds>(pacing.minGap, pacing.maxGap)(random);
}

bool inQuietHours(const QuietHours &quiet, Seconds utc, const LocalOffset &offset) {
    if (quiet.startMinute == quiet.endMinute)
        return false;
    const int minute = minuteAt(utc, offset);
    if (quiet.startMinute < quiet.endMinute)
        return minute >= quiet.startMinute && minute < quiet.endMinute;
    return minute >= quiet.startMinute || minute < quiet.endMinute;
}

Seconds nextSlot(const Pacing &pacing, Seconds earliest, const std::vector<Seconds> &recent,
                 const LocalOffset &offset) {
    Seconds at = earliest;
    // Each rule can only move the moment later; a few rounds settle it.
    for (int round = 0; round < 8; ++round) {
        const Seconds before = at;
        if (pacing.perHour > 0 && recent.size() >= static_cast<size_t>(pacing.perHour)) {
            // The delivery perHour back from the last must be an hour old.
            const Seconds oldest = recent[recent.size() - static_cast<size_t>(pacing.perHour)];
            at = std::max(at, oldest + 3600);
        }
        if (pacing.quiet && inQuietHours(*pacing.quiet, at, offset))
            at = quietEnd(*pacing.quiet, at, offset);
        if (at == before)
            break;
    }
    return at;
}

Seconds estimateEnd(const Pacing &pacing, Seconds now, size_t remaining, Seconds deliveryTime,
                    std::vector<Seconds> recent, const LocalOffset &offset) {
    const Seconds meanGap = (pacing.minGap + pacing.maxGap) / 2;
    Seconds at = now;
    for (size_t i = 0; i < remaining; ++i) {
        at = nextSlot(pacing, at, recent, offset);
        recent.push_back(at);
        at += deliveryTime + (i + 1 < remaining ? meanGap : 0);
    }
    return at;
}

} // namespace vorlane::store
