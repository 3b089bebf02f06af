/*
 * Writes log lines to the file VORLANE_LOG names, opening and closing it for each line so no
 * handle stays open; sayAndLog adds the same line on standard error.
 */
#include "base/app_log.hpp"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace vorlane {

void appLog(std::string_view line) noexcept {
    const char *logPath = std::getenv("VORLANE_LOG");
    if (!logPath || !*logPath)
        return;
    // Mode "ae" appends, and the glibc 'e' flag sets close-on-exec so started processes do not
    // inherit the file.
    FILE *log = std::fopen(logPath, "ae");
    if (!log)
        return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char stamp[32] = "";
    // If local time cannot be had, the stamp stays empty and the line is still written.
    if (localtime_r(&now, &local))
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::fprintf(log, "%s %.*s\n", stamp, static_cast<int>(line.size()), line.data());
    std::fclose(log);
}

void sayAndLog(std::string_view line) noexcept {
    std::fprintf(stderr, "Vorlane: %.*s\n", static_cast<int>(line.size()), line.data());
    appLog(line);
}

} // namespace vorlane
