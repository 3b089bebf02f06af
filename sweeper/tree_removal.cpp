/*
 * Deletes a tree through folder descriptors instead of whole paths. removeTree splits an absolute
 * path into parent and last name, opens the parent and hands over to removeTreeAt. removeTreeAt
 * checks the entry without following links, unlinks anything that is not a folder, and otherwise
 * opens the folder and empties it through emptyFolder before removing it. The two call each other,
 * one level deeper each time, and each level works relative to its own folder's descriptor. A
 * failure does not stop the walk: it only makes the final result false.
 */
#include "sweeper/tree_removal.hpp"

#include "base/dir_handle.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

namespace vorlane::sweeper {
namespace {

bool isDotOrDotDot(const char *name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

bool emptyFolder(int dirFd) {
    // The listing reads from a duplicate, while the removals below keep using dirFd itself.
    UniqueFd listingFd(::dup(dirFd));
    DirPtr listing = openDirectory(listingFd);
    if (!listing)
        return false;
    bool allRemoved = true;
    while (const dirent *entry = ::readdir(listing.get())) {
        // The call comes before the && so that a failure does not short-circuit the rest: if the
        // second of three entries fails, the third is still removed and the result is false.
        if (!isDotOrDotDot(entry->d_name))
            allRemoved = removeTreeAt(dirFd, entry->d_name) && allRemoved;
    }
    return allRemoved;
}

} // namespace

bool removeTreeAt(int parentFd, const char *name) {
    struct stat st {};
    // Without following, a link to a folder shows as a link, so it is unlinked and its target is
    // left alone.
    if (::fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(parentFd, name, 0) == 0;
    // O_NOFOLLOW: should the folder be swapped for a link after the check, the
    // open fails instead of descending into the link's target.
    UniqueFd dirFd(::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dirFd)
        return false;
    const bool emptied = emptyFolder(dirFd.get());
    // The unlinkat comes first so that the folder is still tried when emptying partly failed. It
    // only succeeds once the folder is empty.
    return ::unlinkat(parentFd, name, AT_REMOVEDIR) == 0 && emptied;
}

bool removeTree(const std::string &path) {
    // For example, "/tmp/a/b" gives parent "/tmp/a" and name "b", and "/x" gives parent "/".
    // "/tmp/a/" gives an empty name and a path without any slash is refused, and both return
    // false.
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return false;
    const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = path.substr(slash + 1);
    if (name.empty() || isDotOrDotDot(name.c_str()))
        return false;
    UniqueFd parentFd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return parentFd && removeTreeAt(parentFd.get(), name.c_str());
}

} // namespace vorlane::sweeper
