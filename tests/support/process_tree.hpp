#pragma once
#include <set>
#include <string>
#include <sys/types.h>

namespace vorlane::test {

// A process and every process below it, from /proc.
std::set<pid_t> processTree(pid_t root);
// The short name of a process (/proc/PID/comm), "" once it is gone.
std::string processName(pid_t pid);

} // namespace vorlane::test
