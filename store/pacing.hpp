#pragma once
#include "store/local_time.hpp"

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane::store {

// A stretch of the day without deliveries, in local minutes from midnight:
// [start, end), across midnight when end <= start.
struct QuietHours {
    int startMinute = 0;
    int endMinute = 0;
};

// How fast a campaign may deliver, to keep the user's chat accounts safe.
struct Pacing {
    Seconds minGap = 8;  // a random gap between deliveries, on top of the
    Seconds maxGap = 20; // delivery's own pauses
    int perHour = 0;     // at most this many deliveries in any hour; 0: no cap
    std::optional<QuietHours> quiet;
};

// {"minGap":8,"maxGap":20,"perHour":30,"quiet":{"start":"23:00","end":"07:30"}};
// members left out keep their defaults. Nothing for a text that breaks the
// rules (a negative gap, min above max, a time that is not HH:MM).
std::optional<Pacing> pacingFromJson(std::string_view text);
std::string pacingToJson(const Pacing &pacing);

// A gap drawn evenly from [minGap, maxGap].
Seconds drawGap(const Pacing &pacing, std::mt19937_64 &random);

bool inQuietHours(const QuietHours &quiet, Seconds utc, const LocalOffset &offset);

// The earliest moment at or after `earliest` when a delivery may start:
// outside quiet hours and under the hourly cap, given the start times of
// the deliveries already made (ascending).
Seconds nextSlot(const Pacing &pacing, Seconds earliest, const std::vector<Seconds> &recent,
                 const LocalOffset &offset);

// Past these an estimate means nothing to a user, and the work to make it
// would grow without bound: more deliveries than any campaign holds, or an
// end years away.
constexpr size_t kMaxEstimatedDeliveries = 1'000'000;
constexpr Seconds kMaxEstimatedSpan = 5 * 366 * kDay;

// When a campaign with `remaining` deliveries would end, each taking
// `deliveryTime` plus the mean gap, under the cap and the quiet hours, given
// the start times of the deliveries already made (ascending). Memory stays
// that of the cap; nothing past the bounds above, or for a delivery time
// that is negative or past a day.
std::optional<Seconds> estimateEnd(const Pacing &pacing, Seconds now, size_t remaining,
                                   Seconds deliveryTime, const std::vector<Seconds> &recent,
                                   const LocalOffset &offset);

// "HH:MM" to minutes from midnight.
std::optional<int> minuteOfDay(std::string_view text);

} // namespace vorlane::store
