/*
 * Starts test programs with posix_spawnp and tracks them until they are reaped. A Launch becomes
 * spawn file actions (working folder, then output files) and an argv/envp pair of borrowed C
 * strings, and the constructor keeps the child's pid. running() polls with WNOHANG and caches the
 * exit code in status_, which waitFor, kill and the destructor all consult, so a reaped pid is
 * never signalled again. captureOutput spawns the child with its stdout on a pipe and reads until
 * end of file.
 */
#include "tests/support/child_process.hpp"

#include "base/unique_fd.hpp"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace vorlane::test {
namespace {

// The pointers borrow from the given strings, so the vector must not outlive them; the trailing
// null ends the list as exec expects.
std::vector<char *> cStrings(const std::vector<std::string> &strings) {
    std::vector<char *> result;
    for (const auto &s : strings)
        result.push_back(const_cast<char *>(s.c_str()));
    result.push_back(nullptr);
    return result;
}

class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions &) = delete;
    FileActions &operator=(const FileActions &) = delete;
    posix_spawn_file_actions_t *get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

pid_t spawn(const std::vector<std::string> &argv, char *const *envp, FileActions &actions) {
    auto args = cStrings(argv);
    pid_t pid = -1;
    // An args[0] without a slash is looked up in PATH; a nonzero result means no child was
    // started.
    if (posix_spawnp(&pid, args[0], actions.get(), nullptr, args.data(), envp) != 0)
        throw std::runtime_error("cannot start " + argv[0]);
    return pid;
}

} // namespace

ChildProcess::ChildProcess(std::vector<std::string> argv)
    : ChildProcess(Launch{std::move(argv), std::nullopt, {}, {}, {}}) {}

ChildProcess::ChildProcess(std::vector<std::string> argv, const std::string &stderrPath)
    : ChildProcess(Launch{std::move(argv), std::nullopt, {}, {}, stderrPath}) {}

ChildProcess::ChildProcess(const Launch &launch) {
    FileActions actions;
    // File actions run in the child in the order they were added, so a relative output path below
    // is opened inside cwd.
    if (!launch.cwd.empty())
        posix_spawn_file_actions_addchdir_np(actions.get(), launch.cwd.c_str());
    if (!launch.stdoutPath.empty())
        posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, launch.stdoutPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!launch.stderrPath.empty())
        posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, launch.stderrPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (launch.env) {
        // envp points into this block's strings and is only used while spawn runs.
        auto envp = cStrings(*launch.env);
        pid_ = spawn(launch.argv, envp.data(), actions);
    } else {
        pid_ = spawn(launch.argv, environ, actions);
    }
}

ChildProcess::~ChildProcess() {
    if (running()) {
        kill();
        waitFor(std::chrono::seconds(5));
    }
}

bool ChildProcess::running() {
    if (status_)
        return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // The exit code, or 128 plus the signal number: a SIGKILL (9) gives 137.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

std::optional<int> ChildProcess::waitFor(std::chrono::milliseconds timeout) {
    eventually([&] { return !running(); }, timeout);
    return status_;
}

void ChildProcess::kill() {
    // Once status_ is set the pid has been reaped and could already belong to another process.
    if (!status_)
        ::kill(pid_, SIGKILL);
}

std::string captureOutput(const std::vector<std::string> &argv) {
    int fds[2];
    // Close-on-exec keeps the child from inheriting the read end; dup2 gives the child's stdout a
    // copy without the flag.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    UniqueFd readEnd(fds[0]);
    UniqueFd writeEnd(fds[1]);
    FileActions actions;
    posix_spawn_file_actions_adddup2(actions.get(), writeEnd.get(), STDOUT_FILENO);
    const pid_t pid = spawn(argv, environ, actions);
    writeEnd.reset(); // so that reading ends when the child does
    std::string output;
    char buf[4096];
    for (ssize_t n; (n = ::read(readEnd.get(), buf, sizeof buf)) > 0;)
        output.append(buf, static_cast<size_t>(n));
    int status = 0;
    ::waitpid(pid, &status, 0);
    return output;
}

std::string binDir() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

} // namespace vorlane::test
