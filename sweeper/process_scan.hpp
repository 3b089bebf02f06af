#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane::sweeper {

// Bare executable name of process `pid` in the /proc tree open as `procFd`:
// the basename of its exe link, else its comm (kernel threads, and processes
// whose exe link we may not read).
std::optional<std::string> executableName(int procFd, std::string_view pid);

// Processes under `procRoot` whose executable name contains `familyName`
// (ignoring case) and whose real user is `owner`, except `self`.
std::vector<pid_t> findProcesses(const std::string &procRoot, std::string_view familyName,
                                 pid_t self, uid_t owner);

} // namespace vorlane::sweeper
