#pragma once
#include "base/unique_fd.hpp"

#include <optional>
#include <string>

namespace vorlane {

constexpr const char *kInstanceLockName = "{2165109E-F55A-45AD-BADD-11AF9D44D6CA}";

// One main process per session: an exclusive lock on a file in the runtime
// folder, held while the object lives. The kernel drops it when the process
// dies, so a crash never blocks the next start.
class InstanceGuard {
public:
    // Empty when another main process holds the guard or the lock cannot be
    // taken at all.
    static std::optional<InstanceGuard> acquire();
    static std::optional<InstanceGuard> acquireIn(const std::string &folder);
    // The same, saying why not: another main process holds it (busy set),
    // or the lock file cannot be had.
    static std::optional<InstanceGuard> acquireIn(const std::string &folder, std::string &why,
                                                  bool &busy);

    void release() { lock_.reset(); }

private:
    explicit InstanceGuard(UniqueFd lock) : lock_(std::move(lock)) {}
    UniqueFd lock_;
};

} // namespace vorlane
