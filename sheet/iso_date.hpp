#pragma once

#include <optional>
#include <string_view>

namespace vorlane::sheet {

// The day number (1900 date system, as every date cell is given) of an
// ISO 8601 date and time ("2014-01-16T15:59:59.999", "2014-01-16",
// "15:59:59"), or the days of a duration ("PT0H11M0.000S", "P2DT3H").
// A time zone, when written, is ignored: the clock time is kept as
// written. nullopt when the text is none of these.
std::optional<double> isoDayNumber(std::string_view text);

} // namespace vorlane::sheet
