#include "channel/instance_guard.hpp"

#include "base/runtime_dir.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>

namespace vorlane {

std::optional<InstanceGuard> InstanceGuard::acquire() {
    auto folder = runtimeDir();
    if (!folder)
        return std::nullopt;
    return acquireIn(*folder);
}

std::optional<InstanceGuard> InstanceGuard::acquireIn(const std::string &folder) {
    std::string why;
    bool busy = false;
    return acquireIn(folder, why, busy);
}

std::optional<InstanceGuard> InstanceGuard::acquireIn(const std::string &folder, std::string &why,
                                                      bool &busy) {
    const std::string path = folder + "/" + kInstanceLockName + ".lock";
    busy = false;
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) {
        why = "cannot open the lock file " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        busy = errno == EWOULDBLOCK;
        why = busy ? std::string("the program is already running in this session")
                   : "cannot lock " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    return InstanceGuard(std::move(fd));
}

} // namespace vorlane
