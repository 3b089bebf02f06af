#include "platform/platform_subsystem.hpp"

#include "platform/login_state.hpp"
#include "platform/picture_sweep.hpp"
#include "platform/platform_commands.hpp"

#include "base/default_opener.hpp"
#include "channel/command_table.hpp"
#include "shell/browser_environment.hpp"
#include "shell/subsystem_host.hpp"

namespace vorlane {

void addPlatformCommands(SubsystemHost &host) {
    PlatformSettings settings{host.hosts().apiUrl, userAgent()};
    settings.pictureFolder = host.folders().pictures;
    addPlatformCommands(host, std::move(settings));
}

void addPlatformCommands(SubsystemHost &host, PlatformSettings settings) {
    auto session = std::make_shared<PlatformSession>(loginState(), std::move(settings));
    host.whenStarted([folder = session->pictureFolder()] { removeOldPictures(folder); });
    PageHooks hooks{[&host](uint32_t page) { return host.scriptRunnerForPage(page); },
                    [](const std::string &address) {
                        if (const auto opened = openUri(address); !opened)
                            appException(command::OpenUrl,
                                         ("no browser started: " + opened.error()).c_str());
                    }};
    addPlatformHandlers(host.dispatcher(), std::move(session), std::move(hooks));
}

} // namespace vorlane
