#include "store/pacing.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>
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

// The next start of the quiet stretch after utc.
Seconds quietStart(const QuietHours &quiet, Seconds utc, const LocalOffset &offset) {
    const Seconds local = toLocal(utc, offset);
    Seconds start = localDayStart(local) + quiet.startMinute * 60;
    if (start <= local)
        start += kDay;
    return toUtc(start, offset);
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

std::optional<Seconds> estimateEnd(const Pacing &pacing, Seconds now, size_t remaining,
                                   Seconds deliveryTime, const std::vector<Seconds> &recent,
                                   const LocalOffset &offset) {
    if (remaining > kMaxEstimatedDeliveries || deliveryTime < 0 || deliveryTime > kMaxGap)
        return std::nullopt;
    const Seconds meanGap = (pacing.minGap + pacing.maxGap) / 2;
    const bool quiet = pacing.quiet && pacing.quiet->startMinute != pacing.quiet->endMinute;
    // The cap looks back on the last perHour starts only: a ring of them,
    // `oldest` its oldest once full.
    const auto cap = static_cast<size_t>(pacing.perHour);
    std::vector<Seconds> ring(
        recent.end() - static_cast<std::ptrdiff_t>(std::min(cap, recent.size())), recent.end());
    size_t oldest = 0;
    // Between quiet stretches the rules are plain arithmetic; the wall clock
    // is read once a stretch, not once a delivery.
    Seconds openUntil = quiet ? now : std::numeric_limits<Seconds>::max();
    Seconds at = now;
    for (size_t i = 0; i < remaining; ++i) {
        if (cap > 0 && ring.size() == cap)
            at = std::max(at, ring[oldest] + 3600);
        if (at >= openUntil) {
            std::vector<Seconds> inOrder(ring.begin() + static_cast<std::ptrdiff_t>(oldest),
                                         ring.end());
            inOrder.insert(inOrder.end(), ring.begin(),
                           ring.begin() + static_cast<std::ptrdiff_t>(oldest));
            at = nextSlot(pacing, at, inOrder, offset);
            openUntil = quietStart(*pacing.quiet, at, offset);
        }
        if (at - now > kMaxEstimatedSpan)
            return std::nullopt;
        if (cap > 0 && ring.size() < cap) {
            ring.push_back(at);
        } else if (cap > 0) {
            ring[oldest] = at;
            oldest = (oldest + 1) % cap;
        }
        at += deliveryTime + (i + 1 < remaining ? meanGap : 0);
    }
    return at;
}

} // namespace vorlane::store
