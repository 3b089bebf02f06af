/*
 * Deletes day-old pictures from a folder, choosing files by the shape of their name, their owner,
 * their type and their age.
 */
#include "platform/picture_sweep.hpp"

#include "base/dir_handle.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlane {

namespace {

constexpr auto kKeptFor = std::chrono::hours(24);

} // namespace

bool isPictureName(std::string_view name) {
    const std::size_t digits = name.find_first_not_of("0123456789");
    const std::string_view number = name.substr(0, digits);
    if (number.empty() || number.size() > 10 || (number.size() > 1 && number.front() == '0'))
        return false;
    // Ten digits compare as text against the largest allowed, 2147483646, which matches numeric
    // order at equal length; "007.png" and "12abc" are refused.
    if (number.size() == 10 && number > "2147483646")
        return false;
    return digits == std::string_view::npos || name[digits] == '.';
}

int removeOldPictures(const std::string &folder, std::chrono::system_clock::time_point now) {
    const DirPtr dir(opendir(folder.c_str()));
    if (!dir)
        return 0;
    const auto oldest = std::chrono::system_clock::to_time_t(now - kKeptFor);
    int removed = 0;
    while (const dirent *entry = readdir(dir.get())) {
        if (!isPictureName(entry->d_name))
            continue;
        struct stat info {};
        // AT_SYMLINK_NOFOLLOW makes a link describe itself, so links are never regular files here
        // and are left alone; a file changed within the last 24 hours is kept.
        if (fstatat(dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode) || info.st_uid != getuid() || info.st_mtime >= oldest)
            continue;
        if (unlinkat(dirfd(dir.get()), entry->d_name, 0) == 0)
            ++removed;
    }
    return removed;
}

} // namespace vorlane
