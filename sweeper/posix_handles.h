#pragma once

#include "base/unique_fd.hpp"

#include <dirent.h>

#include <memory>

namespace sweeper {

using vorlane::UniqueFd;

struct DirCloser {
    void operator()(DIR *dir) const { ::closedir(dir); }
};
using DirPtr = std::unique_ptr<DIR, DirCloser>;

// Opens a directory stream over `fd`. On success the stream owns the
// descriptor; on failure `fd` keeps it.
inline DirPtr open_dir_stream(UniqueFd &fd) {
    DirPtr dir(::fdopendir(fd.get()));
    if (dir)
        fd.release();
    return dir;
}

} // namespace sweeper
