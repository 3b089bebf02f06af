#pragma once
#include <string>

namespace vorlane::broadcast {

// One change below the group folder, with full paths. A renaming inside the
// folder is one change with both names; a move in from outside is an
// addition and a move out a removal.
struct FolderChange {
    enum class Kind { Added, Removed, Renamed };
    Kind kind;
    std::string path;
    std::string newPath; // renamings only

    bool operator==(const FolderChange &) const = default;
};

} // namespace vorlane::broadcast
