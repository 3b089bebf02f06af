#pragma once
#include "store/local_time.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane::store {

// When a campaign runs by itself, while the program runs.
struct Schedule {
    enum class Kind { Manual, Once, Daily };
    Kind kind = Kind::Manual;
    Seconds onceAt = 0;            // Once: the moment
    std::vector<int> dailyMinutes; // Daily: local minutes from midnight, ascending
};

// {"kind":"manual"} | {"kind":"once","at":1700000000} |
// {"kind":"daily","times":["09:00","20:30"]}. Nothing for a broken text.
std::optional<Schedule> scheduleFromJson(std::string_view text);
std::string scheduleToJson(const Schedule &schedule);

// The first run strictly after `after`; nothing when no run is left.
std::optional<Seconds> nextRun(const Schedule &schedule, Seconds after, const LocalOffset &offset);

// How far back missed runs of a daily plan are looked for, and how many
// are told at most (the latest): a clock years back or a plan with a time
// every minute would otherwise hold up the start.
constexpr Seconds kMissedLookBack = 7 * kDay;
constexpr std::size_t kMaxMissedRuns = 50;

// The runs that fell in (lastSeen, now]: the program was not running then.
// They are reported, never run late unless the user asks. A plan run once
// is told however long ago; a daily one within the bounds above.
std::vector<Seconds> missedRuns(const Schedule &schedule, Seconds lastSeen, Seconds now,
                                const LocalOffset &offset);

} // namespace vorlane::store
