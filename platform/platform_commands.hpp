#pragma once
#include "platform/platform_session.hpp"

#include "channel/command_dispatcher.hpp"

#include <functional>
#include <memory>
#include <string>

namespace vorlane {

// Runs a script in one page, as long as that page still shows what it
// showed when the runner was made; otherwise drops it.
using PageScriptRunner = std::function<void(const std::string &)>;

// What the platform commands need of the main window's page side.
struct PageHooks {
    // A runner for the page of the given web page id, bound to the origin it
    // shows now; one that drops everything when no such page is shown.
    std::function<PageScriptRunner(uint32_t webPageId)> scriptRunnerFor;
    // Opens an http or https address in the user's browser, without waiting.
    std::function<void(const std::string &)> openUrl;
};

// Gives the dispatcher the handlers of the platform commands (9128 to 9141).
// Each exchange runs on a worker thread and the command is answered when it
// ends, so no exchange waits behind another.
void addPlatformHandlers(CommandDispatcher &dispatcher, std::shared_ptr<PlatformSession> session,
                         PageHooks hooks);

} // namespace vorlane
