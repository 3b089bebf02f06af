/*
 * Scans the flags once, collecting every unwanted position and the first position that is kept.
 */
#include "shell/context_menu_filter.hpp"

#include <algorithm>

namespace vorlane {

std::vector<int> contextMenuRemovals(const std::vector<bool> &isUnwanted) {
    std::vector<int> removals;
    int firstKept = -1;
    for (int i = 0; i < static_cast<int>(isUnwanted.size()); ++i) {
        if (isUnwanted[i])
            removals.push_back(i);
        else if (firstKept < 0)
            firstKept = i;
    }
    if (firstKept >= 0)
        removals.push_back(firstKept);
    // The list is sorted highest first, so each removal leaves the lower positions valid. For
    // example, {F,T,F,T} gives {3,1,0}.
    std::sort(removals.rbegin(), removals.rend());
    return removals;
}

} // namespace vorlane
