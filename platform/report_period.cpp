/*
 * Turns a report period code and today's date into start and end day texts in year-month-day form,
 * both days included.
 */
#include "platform/report_period.hpp"

#include <cstdio>
#include <ctime>

namespace vorlane {

namespace {

std::string dayText(std::chrono::sys_days day) {
    const std::chrono::year_month_day date(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

// Days back to the start; the end is always yesterday. For t = 7 the period runs from eight days
// before today to yesterday, eight days in all; t = 30 gives thirty days, and any other code gives
// 0 and an empty period.
int daysBack(int t) {
    switch (t) {
    case 1:
        return 1;
    case 7:
        return 8;
    case 15:
        return 16;
    case 30:
        return 30;
    default:
        return 0;
    }
}

} // namespace

ReportPeriod reportPeriod(int t, std::chrono::year_month_day today) {
    const int back = daysBack(t);
    if (back == 0)
        return {};
    const std::chrono::sys_days day(today);
    return {dayText(day - std::chrono::days(back)), dayText(day - std::chrono::days(1))};
}

std::chrono::year_month_day localToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, hence the two adjustments.
    return std::chrono::year_month_day(std::chrono::year(local.tm_year + 1900),
                                       std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
                                       std::chrono::day(static_cast<unsigned>(local.tm_mday)));
}

} // namespace vorlane
