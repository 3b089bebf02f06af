#pragma once

#include <string_view>

namespace sweeper {

// Sends SIGKILL to every running process whose executable name contains
// `family_name` (ignoring case) and belongs to the user running this, from
// a fresh scan of /proc. Never this process, never another user's; processes that cannot be
// signalled are skipped.
void end_processes(std::string_view family_name);

} // namespace sweeper
