/*
 * Reads the system zone's offset through localtime_r and formats minutes from midnight as HH:MM
 * text.
 */
#include "store/local_time.hpp"

#include <cstdio>
#include <ctime>

namespace vorlane::store {

Seconds systemOffset(Seconds utc) {
    const time_t moment = static_cast<time_t>(utc);
    tm local{};
    localtime_r(&moment, &local);
    return local.tm_gmtoff;
}

std::string clockText(int minute) {
    char text[16];
    // Hours wrap at 24, so minute 1500 prints as 01:00.
    std::snprintf(text, sizeof text, "%02d:%02d", minute / 60 % 24, minute % 60);
    return text;
}

} // namespace vorlane::store
