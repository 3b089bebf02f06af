#pragma once
#include <dirent.h>
#include <memory>

namespace vorlane::broadcast {

struct CloseDirectory {
    void operator()(DIR *dir) const { closedir(dir); }
};
// Owns an open directory listing.
using DirectoryHandle = std::unique_ptr<DIR, CloseDirectory>;

} // namespace vorlane::broadcast
