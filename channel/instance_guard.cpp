#include "channel/instance_guard.hpp"

#include "base/runtime_dir.hpp"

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
    const std::string path = folder + "/" + kInstanceLockName + ".lock";
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd || flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return std::nullopt;
    return InstanceGuard(std::move(fd));
}

} // namespace vorlane
