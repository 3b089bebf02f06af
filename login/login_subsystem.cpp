/*
 * Gathers the login window's settings from the host and registers the login command with them.
 */
#include "login/login_subsystem.hpp"

#include "login/login_commands.hpp"

#include "base/app_folders.hpp"
#include "shell/host_settings.hpp"
#include "shell/subsystem_host.hpp"
#include "shell/user_agent.hpp"

namespace vorlane {

void addLoginCommands(SubsystemHost &host) {
    // The setting strings are copied into the window once, here, so later changes on the host do
    // not reach it.
    addLoginCommands(host.dispatcher(),
                     LoginWindow::Settings{host.hosts().loginUrl, host.hosts().homeUrl,
                                           host.folders().config, bundleFolder(), userAgent(),
                                           host.webContext(), host.ownerWindow()},
                     host.login());
}

} // namespace vorlane
