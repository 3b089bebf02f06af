#pragma once

#include <string>

namespace vorlane::sweeper {

// Deletes the entry `name` of the folder open as `parentFd`: a folder with
// everything below it, anything else (a symbolic link included) as itself.
// Symbolic links are removed, never followed. True when the entry is gone;
// on failure as much as possible is still removed.
bool removeTreeAt(int parentFd, const char *name);

// The same for an absolute path.
bool removeTree(const std::string &path);

} // namespace vorlane::sweeper
