#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace vorlane::store {

using Seconds = int64_t;

// Seconds east of UTC in force at a moment: quiet hours and daily schedules
// are the user's wall-clock times. Injected, so tests need no time zone.
using LocalOffset = std::function<Seconds(Seconds utc)>;

// The system's own zone (localtime_r's offset).
Seconds systemOffset(Seconds utc);

constexpr Seconds kDay = 86400;

inline Seconds toLocal(Seconds utc, const LocalOffset &offset) {
    return utc + offset(utc);
}
// The moment a local wall-clock time names (the offset taken at that moment).
inline Seconds toUtc(Seconds local, const LocalOffset &offset) {
    const Seconds guess = local - offset(local);
    return local - offset(guess);
}
// Floor division: local midnight of the day holding a local time.
inline Seconds localDayStart(Seconds local) {
    const Seconds day = local >= 0 ? local / kDay : -((-local + kDay - 1) / kDay);
    return day * kDay;
}

// Minutes from midnight as "HH:MM".
std::string clockText(int minute);

} // namespace vorlane::store
