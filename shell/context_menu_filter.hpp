#pragma once
#include <vector>

namespace vorlane {

// Positions to remove from a page's context menu, highest first: the items
// for back, forward, print and view source, then the first item of what
// remains. `isUnwanted` tells, per position, whether the item is one of those.
std::vector<int> contextMenuRemovals(const std::vector<bool> &isUnwanted);

} // namespace vorlane
