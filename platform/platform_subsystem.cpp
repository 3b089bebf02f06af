/*
 * Registers the platform and deal commands with a subsystem host. The one-argument form fills the
 * settings from the host (API host, user agent and the host's picture folder). The second builds
 * the session, schedules the removal of old pictures from that folder for when the host starts,
 * and supplies page hooks. An address the browser cannot open is only logged.
 */
#include "platform/platform_subsystem.hpp"

#include "platform/deal_commands.hpp"
#include "platform/deal_settings.hpp"
#include "platform/picture_sweep.hpp"
#include "platform/platform_commands.hpp"

#include "base/default_opener.hpp"
#include "channel/command_dispatcher.hpp"
#include "channel/command_table.hpp"
#include "shell/host_settings.hpp"
#include "shell/login_state.hpp"
#include "shell/subsystem_host.hpp"
#include "shell/user_agent.hpp"

#include <cstdlib>

namespace vorlane {

void addPlatformCommands(SubsystemHost &host) {
    PlatformSettings settings{host.hosts().apiUrl, userAgent()};
    settings.pictureFolder = host.folders().pictures;
    addPlatformCommands(host, std::move(settings));
}

void addPlatformCommands(SubsystemHost &host, PlatformSettings settings) {
    auto session = std::make_shared<PlatformSession>(host.login(), std::move(settings));
    // The folder is resolved once, at registration, and captured by value for the sweep.
    host.whenStarted([folder = session->pictureFolder()] { removeOldPictures(folder); });
    PageHooks hooks{[&host](uint32_t page) { return host.scriptRunnerForPage(page); },
                    [](const std::string &address) {
                        if (const auto opened = openUri(address); !opened)
                            appException(command::OpenUrl,
                                         ("no browser started: " + opened.error()).c_str());
                    }};
    addPlatformHandlers(host.dispatcher(), std::move(session), std::move(hooks));
    // Extra deal hosts come from the VORLANE_DEAL_HOSTS environment variable, read once here;
    // getenv gives null when it is unset.
    auto extra = extraDealHosts(std::getenv("VORLANE_DEAL_HOSTS"), host.folders().config);
    addDealHandlers(host.dispatcher(),
                    {dealHostsWith(extra), extra, userAgent(),
                     [&host](uint32_t page) { return host.scriptRunnerForPage(page); }});
}

} // namespace vorlane
