#pragma once

#include <string_view>

namespace vorlane::sweeper {

// Sends SIGKILL to every running process whose executable name contains
// `familyName` (ignoring case) and belongs to the user running this, from
// a fresh scan of /proc. Never this process, never another user's; processes that cannot be
// signalled are skipped.
void endProcesses(std::string_view familyName);

} // namespace vorlane::sweeper
