/*
 * Registers the login command and ties one login window's completed captures to the shared login
 * state.
 */
#include "login/login_commands.hpp"

#include "channel/command_dispatcher.hpp"
#include "channel/command_table.hpp"
#include "shell/login_state.hpp"

#include <memory>

namespace vorlane {

void addLoginCommands(CommandDispatcher &dispatcher, LoginWindow::Settings settings,
                      LoginState &state) {
    auto window = std::make_shared<LoginWindow>(std::move(settings));
    // The state is captured by reference, so it must outlive the window, which the command handler
    // keeps alive through its shared pointer.
    window->onCaptured = [&state](const CapturedLogin &login) {
        state = {login.cookie, login.token};
    };
    // showModal blocks in a nested loop, and its 1 or 2 becomes the reply's number.
    dispatcher.add(command::ShowTkLogin,
                   [window](CommandContext &c) { c.replyNumber(window->showModal()); });
}

} // namespace vorlane
