#include "sweeper/tree_removal.h"

#include "sweeper/posix_handles.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

namespace sweeper {
namespace {

bool is_dot_or_dot_dot(const char *name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

bool empty_folder(int dir_fd) {
    UniqueFd listing_fd(::dup(dir_fd));
    DirPtr listing = open_dir_stream(listing_fd);
    if (!listing)
        return false;
    bool all_removed = true;
    while (const dirent *entry = ::readdir(listing.get())) {
        if (!is_dot_or_dot_dot(entry->d_name))
            all_removed = remove_tree_at(dir_fd, entry->d_name) && all_removed;
    }
    return all_removed;
}

} // namespace

bool remove_tree_at(int parent_fd, const char *name) {
    struct stat st {};
    if (::fstatat(parent_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(parent_fd, name, 0) == 0;
    // O_NOFOLLOW: should the folder be swapped for a link after the check, the
    // open fails instead of descending into the link's target.
    UniqueFd dir_fd(::openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir_fd)
        return false;
    const bool emptied = empty_folder(dir_fd.get());
    return ::unlinkat(parent_fd, name, AT_REMOVEDIR) == 0 && emptied;
}

bool remove_tree(const std::string &path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return false;
    const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = path.substr(slash + 1);
    if (name.empty() || is_dot_or_dot_dot(name.c_str()))
        return false;
    UniqueFd parent_fd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return parent_fd && remove_tree_at(parent_fd.get(), name.c_str());
}

} // namespace sweeper
