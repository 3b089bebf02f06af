/*
 * Wires the platform commands into the main window: one shared session over the process login
 * state, with page hooks that run scripts through the window's pages and open addresses with the
 * default handler.
 */
#include "platform_main_window.hpp"

#include "default_handler.hpp"
#include "login_state.hpp"
#include "platform_commands.hpp"

#include "shell/top_main.hpp"
#include "startup/browser_environment.hpp"

namespace vorlane {

void addPlatformCommands(TtopMain &main) {
    addPlatformCommands(main, PlatformSettings{main.hosts().apiUrl, userAgent()});
}

void addPlatformCommands(TtopMain &main, PlatformSettings settings) {
    auto session = std::make_shared<PlatformSession>(loginState(), std::move(settings));
    PageHooks hooks{[&main](const std::string &code) { main.pages().runScript(code); },
                    &openWithDefaultHandler};
    addPlatformHandlers(main.dispatcher(), std::move(session), std::move(hooks));
}

} // namespace vorlane
