#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace vorlane::test {

// A process and all its descendants, from /proc.
std::vector<pid_t> processTree(pid_t root);
// The short name of a process (/proc/PID/comm), "" once it is gone.
std::string processName(pid_t pid);

struct Memory {
    long rssKb = 0; // resident, shared pages counted in every process
    long pssKb = 0; // proportional: shared pages split between their users
    int processes = 0;
};

// Resident and proportional set sizes summed over the tree.
Memory treeMemory(pid_t root);

} // namespace vorlane::test
