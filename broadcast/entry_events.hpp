#pragma once
#include "broadcast/folder_change.hpp"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace vorlane::broadcast {

// What the kernel reports about one entry, with its path relative to the
// watched folder.
struct EntryEvent {
    enum class Kind { Created, Deleted, MovedFrom, MovedTo };
    Kind kind;
    std::string path;
    uint32_t cookie = 0;
    bool isDir = false;
};

// A change of the watched tree, with relative paths; `moved` tells a move
// across the folder's edge from a creation or deletion.
struct TreeChange {
    FolderChange change;
    bool isDir = false;
    bool moved = false;
    bool operator==(const TreeChange &) const = default;
};

// Joins each moved-from with the moved-to of the same cookie into one
// renaming, at the place of the moved-from; a moved-from without partner
// left the folder (a removal), a moved-to without partner came in (an
// addition).
std::vector<TreeChange> pairRenames(const std::vector<EntryEvent> &events);

// True when some moved-from has no moved-to yet: its partner may still
// be on its way.
bool hasLoneMoveFrom(const std::vector<EntryEvent> &events);

// The changes that turn one listing of the tree into another: removals
// (deepest first), then additions (parents first).
std::vector<FolderChange> treeDifference(const std::set<std::string> &before,
                                         const std::set<std::string> &after);

} // namespace vorlane::broadcast
