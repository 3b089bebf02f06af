#pragma once
#include "base/expected.hpp"
#include "base/unique_fd.hpp"

#include <string>

namespace vorlane {

constexpr const char *kInstanceLockName = "{2165109E-F55A-45AD-BADD-11AF9D44D6CA}";

// One main process per session: an exclusive lock on a file in the runtime
// folder, held while the object lives. The kernel drops it when the process
// dies, so a crash never blocks the next start.
class InstanceGuard {
public:
    // Why the guard is not had.
    struct Refusal {
        bool busy = false; // another main process of this session holds it
        std::string reason;
    };

    // The guard, or why not: another main process holds it, or the lock
    // file cannot be had. acquire() uses the session's runtime folder.
    static Expected<InstanceGuard, Refusal> acquire();
    static Expected<InstanceGuard, Refusal> acquireIn(const std::string &folder);

    void release() { lock_.reset(); }

private:
    explicit InstanceGuard(UniqueFd lock) : lock_(std::move(lock)) {}
    UniqueFd lock_;
};

} // namespace vorlane
