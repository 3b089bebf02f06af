// sweeper: ends the product's processes and clears the browser cache of the
// main program. Takes no arguments and always exits with 0.

#include "base/app_folders.hpp"
#include "base/app_log.hpp"
#include "sweeper/cache_disposal.hpp"
#include "sweeper/done_notice.hpp"
#include "sweeper/process_ending.hpp"

#include <glib.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <thread>

namespace {

// In this order, each with a fresh scan.
constexpr std::array<std::string_view, 4> kFamilyNames = {"Vorlane", "bootpad", "tealink",
                                                          "reedlink"};

// Ended processes are not awaited one by one; this pause gives them time to
// release the cache files before the folder goes.
constexpr std::chrono::milliseconds kReleasePause{3000};

void sweep() {
    for (std::string_view name : kFamilyNames)
        vorlane::sweeper::endProcesses(name);
    std::this_thread::sleep_for(kReleasePause);

    const auto folders = vorlane::AppFolders::resolve();
    if (folders && vorlane::sweeper::disposeOf(folders->cache))
        vorlane::sweeper::announceDone();
}

} // namespace

int main() {
    g_set_prgname("sweeper"); // the message box's window class
    try {
        sweep();
    } catch (const std::exception &error) {
        // The exit code stays 0 whatever happened; the log says what.
        vorlane::appLog(std::string("sweeper: ") + error.what());
    } catch (...) {
        vorlane::appLog("sweeper: stopped by an unknown error");
    }
    return 0;
}
