#pragma once

#include <string>

namespace sweeper {

// Deletes the entry `name` of the folder open as `parent_fd`: a folder with
// everything below it, anything else (a symbolic link included) as itself.
// Symbolic links are removed, never followed. True when the entry is gone;
// on failure as much as possible is still removed.
bool remove_tree_at(int parent_fd, const char *name);

// The same for an absolute path.
bool remove_tree(const std::string &path);

} // namespace sweeper
