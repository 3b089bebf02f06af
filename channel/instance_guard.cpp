#include "channel/instance_guard.hpp"

#include "base/runtime_dir.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>

namespace vorlane {

Expected<InstanceGuard, InstanceGuard::Refusal> InstanceGuard::acquire() {
    auto folder = runtimeDir();
    if (!folder)
        return Refusal{false, "no private runtime folder (XDG_RUNTIME_DIR) is available"};
    return acquireIn(*folder);
}

Expected<InstanceGuard, InstanceGuard::Refusal>
InstanceGuard::acquireIn(const std::string &folder) {
    const std::string path = folder + "/" + kInstanceLockName + ".lock";
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd)
        return Refusal{false, "cannot open the lock file " + path + ": " + std::strerror(errno)};
    if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return Refusal{true, "the program is already running in this session"};
        return Refusal{false, "cannot lock " + path + ": " + std::strerror(errno)};
    }
    return InstanceGuard(std::move(fd));
}

} // namespace vorlane
