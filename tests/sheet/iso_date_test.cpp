/*
 * Checks that isoDayNumber turns ISO dates, times and durations into day numbers, where 1900-01-01
 * is 1 and a time is a fraction of a day. It returns nothing for impossible dates, trailing text,
 * year durations and bare numbers.
 */
#include "sheet/iso_date.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace vorlane::sheet {
namespace {

// 1900-03-01T06:00 reads as 61.25: day 61 plus six hours, which is a quarter day.
TEST(IsoDate, DatesTimesAndDurations) {
    const struct {
        const char *text;
        std::optional<double> days;
    } cases[] = {
        {"1900-01-01", 1},
        {"1900-03-01T06:00", 61.25},
        {"2024-02-29T00:00:00+08:00", 45351}, // the zone is not applied
        {"1904-01-01", 1462},
        {"12:00", 0.5},
        {"P1DT12H", 1.5},
        {"P2W", 14},
        {"-PT6H", -0.25},
        {"PT1.5S", 1.5 / 86400},
        // Not dates: kept as text.
        {"2023-02-29", std::nullopt},
        {"2024-13-01", std::nullopt},
        {"2024-01-01T25:00", std::nullopt},
        {"2024-01-01T10:00junk", std::nullopt},
        {"P1Y", std::nullopt}, // a year has no fixed number of days
        {"PT", std::nullopt},
        {"P", std::nullopt},
        {"", std::nullopt},
        {"45366", std::nullopt},
    };
    for (const auto &c : cases) {
        const auto days = isoDayNumber(c.text);
        // Presence is asserted first, so a missing value is never dereferenced in the comparison
        // below.
        ASSERT_EQ(days.has_value(), c.days.has_value()) << c.text;
        if (days) {
            EXPECT_DOUBLE_EQ(*days, *c.days) << c.text;
        }
    }
}

} // namespace
} // namespace vorlane::sheet
