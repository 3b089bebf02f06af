#pragma once
#include <chrono>
#include <string>

namespace vorlane {

struct ReportPeriod {
    std::string startTime; // "yyyy-mm-dd", or empty
    std::string endTime;
};

// The dates a report of t days asks for, counted back from today: t = 1, 7,
// 15 and 30 end yesterday and start 1, 8, 16 and 30 days back; any other t
// asks with both dates empty.
ReportPeriod reportPeriod(int t, std::chrono::year_month_day today);

// The local date now.
std::chrono::year_month_day localToday();

} // namespace vorlane
