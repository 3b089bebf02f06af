#pragma once
#include <string_view>

namespace vorlane {

// Appends one time-stamped line to the file named by VORLANE_LOG; nothing
// when it is unset. Never a cookie, token or password.
void appLog(std::string_view line) noexcept;

// The same line also on standard error, for what the user must be told
// even without a log: why the program did not start.
void sayAndLog(std::string_view line) noexcept;

} // namespace vorlane
