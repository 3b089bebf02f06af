#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vorlane::test {

// A child process started with the current environment; killed if still
// running when the object goes away.
class ChildProcess {
public:
    // With stderrPath, the child's standard error goes to that file.
    explicit ChildProcess(std::vector<std::string> argv, const std::string &stderrPath = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    // The exit code once the child has ended within the time, else empty.
    std::optional<int> waitFor(std::chrono::milliseconds timeout);
    void kill();

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Polls a condition until it holds or the time is up.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        struct timespec pause {
            0, 20'000'000
        };
        nanosleep(&pause, nullptr);
    }
    return true;
}

// Folder of the test programs (and of Vorlane, skin and webext beside them).
std::string binDir();

} // namespace vorlane::test

namespace vorlane::test {
// Iterates the default main context until the condition holds or 10 s pass.
bool eventuallyPumped(const std::function<bool()> &condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10));
} // namespace vorlane::test
