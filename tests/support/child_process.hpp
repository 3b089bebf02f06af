#pragma once
#include "tests/support/eventually.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vorlane::test {

// A program started by the test; killed and reaped at the end if still
// running.
class ChildProcess {
public:
    struct Launch {
        std::vector<std::string> argv; // argv[0]: a path, or a name looked up in PATH
        // NAME=value entries; none: this process's environment.
        std::optional<std::vector<std::string>> env;
        std::string cwd;        // empty: the test's own
        std::string stdoutPath; // empty: the test's own
        std::string stderrPath; // empty: the test's own
    };

    // With this process's environment, folder and output.
    explicit ChildProcess(std::vector<std::string> argv);
    // With stderrPath, the child's standard error goes to that file.
    ChildProcess(std::vector<std::string> argv, const std::string &stderrPath);
    explicit ChildProcess(const Launch &launch);
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    // The exit code (128 + the signal's number when a signal ended it) once
    // the child has ended within the time, else empty.
    std::optional<int> waitFor(std::chrono::milliseconds timeout);
    void kill();

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Runs `argv` to its end and returns what it wrote to standard output.
std::string captureOutput(const std::vector<std::string> &argv);

// Folder of the test programs (and of Vorlane, skin and webext beside them).
std::string binDir();

} // namespace vorlane::test
