#include "base/runtime_dir.hpp"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlane {

namespace {

bool isPrivateDirOfUser(const std::string &path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return false;
    // A planted symlink or a folder another user can enter would let them
    // read the mailbox or answer on our ports.
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

} // namespace

std::optional<std::string> runtimeDir() {
    if (const char *xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg)
        return std::string(xdg);
    std::string fallback = "/tmp/vorlane-" + std::to_string(getuid());
    if (mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    if (!isPrivateDirOfUser(fallback))
        return std::nullopt;
    return fallback;
}

} // namespace vorlane
