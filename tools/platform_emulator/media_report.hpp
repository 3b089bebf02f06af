#pragma once
#include "tools/platform_emulator/envelope.hpp"

#include <optional>
#include <string>

namespace vorlane::emulator {

// "data" of a site's media report from start to end ("yyyy-mm-dd", both
// included): totals in "countMap", one row per day in "datas". Empty when
// the dates do not make a period.
std::optional<Json> mediaReport(int64_t siteId, const std::string &start, const std::string &end);

} // namespace vorlane::emulator
