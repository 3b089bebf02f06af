#pragma once
#include "platform/platform_session.hpp"

#include "channel/command_dispatcher.hpp"

#include <functional>
#include <memory>
#include <string>

namespace vorlane {

// What the platform commands need of the main window's page side.
struct PageHooks {
    // Runs script in the main frame of the page shown; the result is dropped.
    std::function<void(const std::string &)> runScript;
    // Opens an address with the user's default handler, without waiting.
    std::function<void(const std::string &)> openUrl;
};

// Gives the dispatcher the handlers of the platform commands (9128 to 9141).
void addPlatformHandlers(CommandDispatcher &dispatcher, std::shared_ptr<PlatformSession> session,
                         PageHooks hooks);

} // namespace vorlane
