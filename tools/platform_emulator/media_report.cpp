/*
 * Builds a site's media report over a date range, with figures computed from the day number and
 * the site id, so the same request always gives the same numbers. Both dates are parsed and
 * checked, each day gets a row, and running totals go into countMap.
 */
#include "tools/platform_emulator/media_report.hpp"

#include <chrono>
#include <cstdio>

namespace vorlane::emulator {

namespace {

using namespace std::chrono;

std::optional<sys_days> parseDay(const std::string &text) {
    int y = 0;
    unsigned m = 0, d = 0;
    char tail = 0;
    // Exactly ten characters and three parsed fields are required. The trailing %c is filled only
    // when extra text follows.
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2u-%2u%c", &y, &m, &d, &tail) != 3)
        return std::nullopt;
    const year_month_day date{year(y), month(m), day(d)};
    // ok() rejects impossible days such as 2023-02-30.
    return date.ok() ? std::optional(sys_days(date)) : std::nullopt;
}

std::string dayText(sys_days day) {
    const year_month_day date(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

} // namespace

std::optional<Json> mediaReport(int64_t siteId, const std::string &start, const std::string &end) {
    const auto first = parseDay(start);
    const auto last = parseDay(end);
    // The ends may lie at most 366 days apart, so a report has at most 367 rows.
    if (!first || !last || *last < *first || (*last - *first).count() > 366)
        return std::nullopt;
    Json rows = Json::array();
    int64_t clicks = 0, orders = 0;
    double fee = 0;
    for (sys_days day = *first; day <= *last; day += days(1)) {
        const int64_t n = day.time_since_epoch().count();
        // For example, 2024-01-01 is day 19723; with siteId 0, 19723*37 % 160 = 151, giving 191
        // clicks, 15 orders and a fee of 48.75.
        const int64_t click = 40 + (n * 37 + siteId) % 160;
        const int64_t order = click / 12;
        const double dayFee = static_cast<double>(order) * 3.25;
        clicks += click;
        orders += order;
        fee += dayFee;
        rows.push_back({{"thedate", dayText(day)},
                        {"mixClick", click},
                        {"mixAlipayNum", order},
                        {"mixPreFee", dayFee},
                        {"mixCtr", 0.0}});
    }
    return Json{{"countMap", {{"mixClick", clicks}, {"mixAlipayNum", orders}, {"mixPreFee", fee}}},
                {"datas", std::move(rows)}};
}

} // namespace vorlane::emulator
