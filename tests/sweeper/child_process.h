#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace sweeper::test {

// A program started by the test; killed and reaped at the end if still running.
class ChildProcess {
public:
    struct Launch {
        std::vector<std::string> argv; // argv[0] is looked up in PATH
        std::vector<std::string> env;  // NAME=value entries
        std::string cwd;               // empty: the test's own
        std::string stdout_path;       // empty: the test's own
    };

    explicit ChildProcess(const Launch &launch);
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;
    ~ChildProcess();

    // True once the process has ended, waiting at most `timeout`.
    bool wait_for_exit(std::chrono::milliseconds timeout);
    // The raw wait status, once ended.
    std::optional<int> wait_status() const { return status_; }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Runs `argv` to its end and returns what it wrote to standard output.
std::string capture_output(const std::vector<std::string> &argv);

} // namespace sweeper::test
