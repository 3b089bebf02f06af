#pragma once
#include "base/unique_fd.hpp"

#include <dirent.h>
#include <memory>

namespace vorlane {

struct DirClose {
    void operator()(DIR *dir) const { ::closedir(dir); }
};
// Owns an open directory listing.
using DirPtr = std::unique_ptr<DIR, DirClose>;

// A listing over an open folder descriptor. On success the listing owns the
// descriptor; on failure `fd` keeps it.
inline DirPtr openDirectory(UniqueFd &fd) {
    DirPtr dir(::fdopendir(fd.get()));
    if (dir)
        fd.release();
    return dir;
}

} // namespace vorlane
