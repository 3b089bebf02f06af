/*
 * Checks pacing and scheduling against a fixed UTC+8 offset: gap drawing, JSON parsing and
 * printing, nextSlot with quiet hours and the hourly cap, estimateEnd for a run of deliveries, and
 * nextRun and missedRuns for daily and one-off schedules. Times are built by at(day, hour, minute)
 * from a fixed local midnight, so expected slots read as wall-clock times. slowEstimate steps
 * through deliveries one at a time with nextSlot, keeping every start, and is the reference that
 * estimateEnd must match exactly across many pacings, histories, counts and start times.
 */
#include "store/pacing.hpp"
#include "store/schedule.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace {

using namespace vorlane::store;

// Beijing time, as the users keep it: UTC+8, no clock changes.
const LocalOffset kBeijing = [](Seconds) { return Seconds{8 * 3600}; };
// 2026-12-10 00:00 in Beijing.
constexpr Seconds kMidnight = 1796832000;

// Negative days give times before the fixed midnight, as in at(-6, 9, 0).
Seconds at(int day, int hour, int minute) {
    return kMidnight + day * kDay + hour * 3600 + minute * 60;
}

// 2000 draws from a fixed seed must all lie in 8..20 and reach both ends, so the range is
// inclusive. Two generators with the same seed must give the same gap, so drawGap's randomness
// comes only from the generator passed in.
TEST(Pacing, GapsAreDrawnInsideTheRange) {
    const Pacing pacing = *pacingFromJson(R"({"minGap":8,"maxGap":20})");
    std::mt19937_64 random(42);
    Seconds lowest = 1000, highest = 0;
    for (int i = 0; i < 2000; ++i) {
        const Seconds gap = drawGap(pacing, random);
        ASSERT_GE(gap, 8);
        ASSERT_LE(gap, 20);
        lowest = std::min(lowest, gap);
        highest = std::max(highest, gap);
    }
    EXPECT_EQ(lowest, 8); // both ends are reachable
    EXPECT_EQ(highest, 20);
    std::mt19937_64 again(42), same(42);
    EXPECT_EQ(drawGap(pacing, again), drawGap(pacing, same));
}

// Refused: a minimum above the maximum, a negative minimum, hour 25, and text that is not JSON.
// Printing writes the default gaps too and sorts the keys, so the output is not the input text.
TEST(Pacing, JsonRules) {
    EXPECT_FALSE(pacingFromJson(R"({"minGap":30,"maxGap":20})"));
    EXPECT_FALSE(pacingFromJson(R"({"minGap":-1})"));
    EXPECT_FALSE(pacingFromJson(R"({"quiet":{"start":"25:00","end":"07:00"}})"));
    EXPECT_FALSE(pacingFromJson("not json"));
    const Pacing defaults = *pacingFromJson("{}");
    EXPECT_EQ(defaults.minGap, 8);
    EXPECT_EQ(defaults.maxGap, 20);
    const Pacing full =
        *pacingFromJson(R"({"perHour":30,"quiet":{"start":"23:00","end":"07:30"}})");
    EXPECT_EQ(pacingToJson(full),
              R"({"maxGap":20,"minGap":8,"perHour":30,"quiet":{"end":"07:30","start":"23:00"}})");
}

TEST(Pacing, QuietHoursAcrossMidnightAndTheHourlyCap) {
    Pacing pacing;
    // Minutes from local midnight: 1380 to 450. The start is later than the end, so the stretch
    // crosses midnight; its start minute is quiet and its end minute is open.
    pacing.quiet = QuietHours{23 * 60, 7 * 60 + 30};
    const struct {
        Seconds earliest;
        Seconds slot;
    } quietCases[] = {
        {at(0, 22, 59), at(0, 22, 59)}, // before the quiet stretch
        {at(0, 23, 0), at(1, 7, 30)},   // its first minute
        {at(1, 3, 15), at(1, 7, 30)},   // after midnight
        {at(1, 7, 30), at(1, 7, 30)},   // its end is open again
    };
    for (const auto &c : quietCases)
        EXPECT_EQ(nextSlot(pacing, c.earliest, {}, kBeijing), c.slot) << c.earliest - kMidnight;

    Pacing capped;
    capped.perHour = 3;
    // Three deliveries at 10:00, 10:20 and 10:40 fill a cap of 3. At 10:50 the next slot is 11:00,
    // an hour after the oldest. At 11:05 only two fall in the last hour, so the earliest time
    // stands.
    const std::vector<Seconds> recent{at(0, 10, 0), at(0, 10, 20), at(0, 10, 40)};
    EXPECT_EQ(nextSlot(capped, at(0, 10, 50), recent, kBeijing), at(0, 11, 0));
    EXPECT_EQ(nextSlot(capped, at(0, 11, 5), recent, kBeijing), at(0, 11, 5));
    // The cap pushes into quiet hours, which push on to the morning.
    capped.quiet = pacing.quiet;
    const std::vector<Seconds> late{at(0, 22, 10), at(0, 22, 20), at(0, 22, 30)};
    // At 22:40 the cap gives 23:10, an hour after 22:10, but that is quiet, so the slot moves to
    // 07:30 the next day.
    EXPECT_EQ(nextSlot(capped, at(0, 22, 40), late, kBeijing), at(1, 7, 30));
}

TEST(Pacing, EstimatedEndCountsGapsCapAndQuietHours) {
    Pacing pacing; // mean gap 14 s
    // Three deliveries of 10 s with a mean gap of (8 + 20) / 2 = 14 between them: 30 + 2 * 14 = 58
    // s, with no gap after the last. With nothing left the end is the start time.
    EXPECT_EQ(estimateEnd(pacing, at(0, 12, 0), 3, 10, {}, kBeijing),
              std::optional<Seconds>(at(0, 12, 0) + 3 * 10 + 2 * 14));
    EXPECT_EQ(estimateEnd(pacing, at(0, 12, 0), 0, 10, {}, kBeijing),
              std::optional<Seconds>(at(0, 12, 0)));
    pacing.quiet = QuietHours{23 * 60, 7 * 60};
    // The first runs 22:59:50 to 23:00:00. The 14 s gap gives 23:00:14, inside quiet hours, so the
    // second starts at 07:00 and ends 10 s later.
    EXPECT_EQ(estimateEnd(pacing, at(0, 22, 59) + 50, 2, 10, {}, kBeijing),
              std::optional<Seconds>(at(1, 7, 0) + 10)); // the second waits for the morning
}

TEST(Schedule, NextRunAcrossMidnightAndOnce) {
    // The times are given out of order; nextRun is strictly after its argument, and printing sorts
    // the times.
    const Schedule daily = *scheduleFromJson(R"({"kind":"daily","times":["20:30","09:00"]})");
    const struct {
        Seconds after;
        Seconds next;
    } cases[] = {
        {at(0, 8, 0), at(0, 9, 0)},
        {at(0, 9, 0), at(0, 20, 30)}, // strictly after
        {at(0, 23, 59), at(1, 9, 0)}, // across midnight
    };
    for (const auto &c : cases)
        EXPECT_EQ(nextRun(daily, c.after, kBeijing), c.next) << c.after - kMidnight;
    EXPECT_EQ(scheduleToJson(daily), R"({"kind":"daily","times":["09:00","20:30"]})");

    const Schedule once = *scheduleFromJson(R"({"kind":"once","at":1796800000})");
    // A one-off run is found only before its moment; at it or after, and for a manual plan, there
    // is none. Empty times and an unknown kind are refused.
    EXPECT_EQ(nextRun(once, 1796799999, kBeijing), 1796800000);
    EXPECT_FALSE(nextRun(once, 1796800000, kBeijing));
    EXPECT_FALSE(nextRun(*scheduleFromJson(R"({"kind":"manual"})"), 0, kBeijing));
    EXPECT_FALSE(scheduleFromJson(R"({"kind":"daily","times":[]})"));
    EXPECT_FALSE(scheduleFromJson(R"({"kind":"weekly"})"));
}

TEST(Schedule, RunsMissedWhileTheProgramWasClosed) {
    const Schedule daily = *scheduleFromJson(R"({"kind":"daily","times":["09:00","20:30"]})");
    // Closed from 08:00 on day 0 to 10:00 on day 2: a whole day without the program.
    const auto missed = missedRuns(daily, at(0, 8, 0), at(2, 10, 0), kBeijing);
    const std::vector<Seconds> expected{at(0, 9, 0), at(0, 20, 30), at(1, 9, 0), at(1, 20, 30),
                                        at(2, 9, 0)};
    EXPECT_EQ(missed, expected);
    // A run exactly at the closing time does not count, so 09:00 to 20:00 misses nothing.
    EXPECT_TRUE(missedRuns(daily, at(0, 9, 0), at(0, 20, 0), kBeijing).empty());
}

// The estimate one delivery at a time, every start kept: what the quick
// estimate must agree with.
Seconds slowEstimate(const Pacing &pacing, Seconds now, size_t remaining, Seconds each,
                     std::vector<Seconds> recent) {
    // Integer mean, as the estimate uses. Each start joins recent so the hourly cap sees it, and
    // no gap follows the last delivery.
    const Seconds meanGap = (pacing.minGap + pacing.maxGap) / 2;
    Seconds at = now;
    for (size_t i = 0; i < remaining; ++i) {
        at = nextSlot(pacing, at, recent, kBeijing);
        recent.push_back(at);
        at += each + (i + 1 < remaining ? meanGap : 0);
    }
    return at;
}

TEST(Pacing, TheEstimateAgreesWithOneDeliveryAtATime) {
    // These include zero gaps with one delivery an hour, quiet hours covering all but one hour,
    // and a quiet stretch whose start equals its end.
    const char *pacings[] = {
        R"({"minGap":10,"maxGap":10})",
        R"({"minGap":10,"maxGap":10,"perHour":3})",
        R"({"minGap":0,"maxGap":0,"perHour":1})",
        R"({"minGap":8,"maxGap":20,"perHour":30,"quiet":{"start":"23:00","end":"07:30"}})",
        R"({"minGap":60,"maxGap":600,"perHour":7,"quiet":{"start":"12:00","end":"13:00"}})",
        R"({"minGap":1,"maxGap":3,"quiet":{"start":"00:00","end":"23:00"}})",
        R"({"minGap":5,"maxGap":5,"perHour":2,"quiet":{"start":"09:00","end":"09:00"}})",
    };
    // No history, or three deliveries in the half hour before noon, which presses on the hourly
    // caps.
    const std::vector<Seconds> histories[] = {
        {},
        {at(0, 11, 30), at(0, 11, 40), at(0, 11, 50)},
    };
    for (const char *text : pacings)
        for (const auto &recent : histories)
            for (size_t remaining :
                 {size_t{0}, size_t{1}, size_t{2}, size_t{5}, size_t{97}, size_t{800}})
                for (Seconds now : {at(0, 12, 0), at(0, 22, 58)}) {
                    const Pacing pacing = *pacingFromJson(text);
                    EXPECT_EQ(
                        estimateEnd(pacing, now, remaining, 5, recent, kBeijing),
                        std::optional<Seconds>(slowEstimate(pacing, now, remaining, 5, recent)))
                        << text << " remaining " << remaining << " from " << now - kMidnight
                        << " with " << recent.size() << " earlier";
                }
}

TEST(Pacing, NoEstimatePastItsBounds) {
    const Pacing plain = *pacingFromJson(R"({"minGap":10,"maxGap":10})");
    // One delivery an hour, with only 00:00 to 01:00 open each day, allows one delivery a day.
    const Pacing slow = *pacingFromJson(R"({"perHour":1,"quiet":{"start":"01:00","end":"00:00"}})");
    const Seconds now = at(0, 12, 0);
    const struct {
        const char *name;
        const Pacing &pacing;
        size_t remaining;
        Seconds each;
        // A year of such deliveries is estimated; over five years is not. Counts above
        // kMaxEstimatedDeliveries and a delivery time below zero or over a day give no estimate.
        bool estimated;
    } cases[] = {
        {"a trillion deliveries", plain, 1'000'000'000'000, 5, false},
        {"one past the most", plain, kMaxEstimatedDeliveries + 1, 5, false},
        {"the most", plain, kMaxEstimatedDeliveries, 5, true},
        {"one a day for years", slow, 5 * 366 + 10, 5, false},
        {"one a day for a year", slow, 365, 5, true},
        {"a negative delivery time", plain, 3, -1, false},
        {"a delivery time past a day", plain, 3, kDay + 1, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(estimateEnd(c.pacing, now, c.remaining, c.each, {}, kBeijing).has_value(),
                  c.estimated)
            << c.name;
    // With 10 s gaps and 5 s deliveries each costs 15 s, minus the 10 s gap not taken after the
    // last.
    EXPECT_EQ(estimateEnd(plain, now, kMaxEstimatedDeliveries, 5, {}, kBeijing),
              std::optional<Seconds>(now + Seconds(kMaxEstimatedDeliveries) * 15 - 10));
}

TEST(Schedule, MissedRunsAreBoundedInAgeAndNumber) {
    std::string times;
    // 1440 times, one for each minute of the day.
    for (int minute = 0; minute < 1440; ++minute)
        times += std::string(times.empty() ? "" : ",") + "\"" + clockText(minute) + "\"";
    const Schedule everyMinute = *scheduleFromJson(R"({"kind":"daily","times":[)" + times + "]}");
    const Schedule daily = *scheduleFromJson(R"({"kind":"daily","times":["09:00"]})");
    // 10:00:30, so the 10:00 run has just passed.
    const Seconds now = at(0, 10, 0) + 30;
    const Seconds tenYearsBack = now - 3653 * kDay;

    // Ten years of runs every minute are cut to kMaxMissedRuns, keeping the latest: one minute
    // apart, ending at 10:00.
    const auto many = missedRuns(everyMinute, tenYearsBack, now, kBeijing);
    ASSERT_EQ(many.size(), kMaxMissedRuns);
    EXPECT_EQ(many.back(), at(0, 10, 0)); // the latest ones are told
    EXPECT_EQ(many.front(), at(0, 10, 0) - Seconds(kMaxMissedRuns - 1) * 60);

    // A daily 09:00 plan reaches back a week at most: day -6 through day 0.
    const auto week = missedRuns(daily, tenYearsBack, now, kBeijing);
    ASSERT_EQ(week.size(), 7u) << "a week back at most";
    EXPECT_EQ(week.front(), at(-6, 9, 0));
    EXPECT_EQ(week.back(), at(0, 9, 0));
    // A start after the end yields nothing.
    EXPECT_TRUE(missedRuns(daily, now + kDay, now, kBeijing).empty()) << "a clock put back";
    // A plan run once is told however long ago it was missed.
    const Schedule once =
        *scheduleFromJson(R"({"kind":"once","at":)" + std::to_string(now - 400 * kDay) + "}");
    // A one-off run 400 days old is still reported; the week limit does not apply to it.
    EXPECT_EQ(missedRuns(once, tenYearsBack, now, kBeijing),
              std::vector<Seconds>{now - 400 * kDay});
}

} // namespace
