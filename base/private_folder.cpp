/*
 * Gives the program's store and cache folders owner-only rights: makePrivateFolder creates and
 * checks each folder, and only a folder that passed has its direct regular files stripped of group
 * and other rights. makeAppFoldersPrivate goes on past a failed folder and reports just the first
 * reason.
 */
#include "base/private_folder.hpp"

#include "base/app_folders.hpp"
#include "base/unique_fd.hpp"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlane {

std::string makePrivateFolder(const std::string &path) {
    if (g_mkdir_with_parents(path.c_str(), 0700) != 0)
        return "cannot create " + path + ": " + std::strerror(errno);
    // Opened without following a link, so the rights change where we looked.
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // errno is kept before fstat or other calls can overwrite it.
    const int openError = fd ? 0 : errno;
    struct stat st {};
    if (openError == ELOOP)
        return path + " is a symbolic link";
    if (!fd || fstat(fd.get(), &st) != 0)
        return path + " is not a folder";
    if (st.st_uid != getuid())
        return path + " belongs to another user";
    // The 07777 mask includes setuid, setgid and sticky bits, so a folder at 01700 is reset to
    // 0700 too.
    if ((st.st_mode & 07777) != 0700 && fchmod(fd.get(), 0700) != 0)
        return "cannot close " + path + " to others: " + std::strerror(errno);
    return {};
}

void makeFilesPrivate(const std::string &folder) {
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir(folder.c_str()), closedir);
    if (!dir)
        return;
    while (const dirent *entry = readdir(dir.get())) {
        const UniqueFd fd(openat(dirfd(dir.get()), entry->d_name,
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat st {};
        // Only regular files of this user with any group or other bit are changed; the owner bits
        // stay, so 0644 becomes 0600. O_NONBLOCK keeps a FIFO from stalling the open, and failures
        // are ignored.
        if (fd && fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid() &&
            (st.st_mode & 077) != 0)
            (void)fchmod(fd.get(), st.st_mode & 0700);
    }
}

std::string makeAppFoldersPrivate(const AppFolders &folders) {
    std::string first;
    for (const std::string *folder : {&folders.store, &folders.cache}) {
        std::string why = makePrivateFolder(*folder);
        if (why.empty())
            makeFilesPrivate(*folder);
        else if (first.empty())
            first = std::move(why);
    }
    return first;
}

} // namespace vorlane
