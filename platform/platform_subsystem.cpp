#include "platform/platform_subsystem.hpp"

#include "platform/default_handler.hpp"
#include "platform/picture_sweep.hpp"
#include "platform/platform_commands.hpp"

#include "shell/host_settings.hpp"
#include "shell/login_state.hpp"
#include "shell/subsystem_host.hpp"
#include "shell/user_agent.hpp"

namespace vorlane {

void addPlatformCommands(SubsystemHost &host) {
    addPlatformCommands(host, PlatformSettings{host.hosts().apiUrl, userAgent()});
}

void addPlatformCommands(SubsystemHost &host, PlatformSettings settings) {
    auto session = std::make_shared<PlatformSession>(host.login(), std::move(settings));
    PageHooks hooks{[&host](uint32_t page) { return host.scriptRunnerForPage(page); },
                    &openWithDefaultHandler};
    addPlatformHandlers(host.dispatcher(), std::move(session), std::move(hooks));
    host.whenStarted([] { removeOldPictures(g_get_tmp_dir()); });
}

} // namespace vorlane
