#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sweeper {

// Bare executable name of process `pid` in the /proc tree open as `proc_fd`:
// the basename of its exe link, else its comm (kernel threads, and processes
// whose exe link we may not read).
std::optional<std::string> executable_name(int proc_fd, std::string_view pid);

// Processes under `proc_root` whose executable name contains `family_name`
// (ignoring case) and whose real user is `owner`, except `self`.
std::vector<pid_t> find_processes(const std::string &proc_root, std::string_view family_name,
                                  pid_t self, uid_t owner);

} // namespace sweeper
