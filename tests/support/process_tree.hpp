#pragma once
#include <sys/types.h>

#include <vector>

namespace vorlane::test {

// A process and all its descendants, from /proc.
std::vector<pid_t> processTree(pid_t root);

struct Memory {
    long rssKb = 0; // resident, shared pages counted in every process
    long pssKb = 0; // proportional: shared pages split between their users
    int processes = 0;
};

// Resident and proportional set sizes summed over the tree.
Memory treeMemory(pid_t root);

} // namespace vorlane::test
