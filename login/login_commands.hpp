#pragma once
#include "login/login_window.hpp"

namespace vorlane {

class CommandDispatcher;
struct LoginState;

// hShowTkLogin (9126): shows the login window modally and answers its
// result in numValue (1 signed in, 2 closed). A completed capture becomes
// the program's login state, which outlives the handler. The window is made now, hidden, and lives
// as long as the handler.
void addLoginCommands(CommandDispatcher &dispatcher, LoginWindow::Settings settings,
                      LoginState &state);

} // namespace vorlane
