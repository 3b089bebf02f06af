/*
 * Starts test programs with posix_spawnp and reaps them. spawn turns argv and env into
 * null-terminated char* arrays and applies a FileActions set (working folder, stdout file or pipe)
 * in the child. ChildProcess keeps the wait status once wait_for_exit has reaped the process, and
 * its destructor kills and reaps a child that was not reaped. capture_output runs a command with
 * the test's own environment and collects its stdout through a pipe until the child closes it.
 */
#include "tests/sweeper/child_process.h"

#include "sweeper/posix_handles.h"
#include "tests/sweeper/wait_until.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace sweeper::test {
namespace {

// The pointers borrow from `strings`, so that vector must outlive the result; the trailing nullptr
// ends the array as exec expects.
std::vector<char *> c_strings(const std::vector<std::string> &strings) {
    std::vector<char *> result;
    for (const auto &s : strings)
        result.push_back(const_cast<char *>(s.c_str()));
    result.push_back(nullptr);
    return result;
}

// Owns the action list so it is destroyed on every path, including when spawn throws.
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

pid_t spawn(const std::vector<std::string> &argv, const std::vector<std::string> &env,
            FileActions &actions) {
    auto args = c_strings(argv);
    auto envp = c_strings(env);
    pid_t pid = -1;
    // posix_spawnp returns an error number rather than setting errno, and looks args[0] up in
    // PATH.
    if (posix_spawnp(&pid, args[0], actions.get(), nullptr, args.data(), envp.data()) != 0)
        throw std::runtime_error("cannot start " + argv[0]);
    return pid;
}

} // namespace

ChildProcess::ChildProcess(const Launch &launch) {
    FileActions actions;
    // The chdir happens in the child only, before the program starts.
    if (!launch.cwd.empty())
        posix_spawn_file_actions_addchdir_np(actions.get(), launch.cwd.c_str());
    // The child's stdout file is created or truncated, with owner-only mode 0600.
    if (!launch.stdout_path.empty())
        posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, launch.stdout_path.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_ = spawn(launch.argv, launch.env, actions);
}

ChildProcess::~ChildProcess() {
    // A stored status means the pid was already reaped and may now belong to another process, so
    // it is left alone.
    if (status_)
        return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

bool ChildProcess::wait_for_exit(std::chrono::milliseconds timeout) {
    return wait_until(
        [this] {
            if (status_)
                return true;
            int status = 0;
            // With WNOHANG, waitpid returns 0 while the child runs; only a return of pid_ means it
            // was reaped, and the status is kept because it cannot be collected twice.
            if (::waitpid(pid_, &status, WNOHANG) == pid_)
                status_ = status;
            return status_.has_value();
        },
        timeout);
}

std::string capture_output(const std::vector<std::string> &argv) {
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of the child; the dup2 onto stdout gives the child its
    // own copy without that flag.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    UniqueFd read_end(fds[0]);
    UniqueFd write_end(fds[1]);
    FileActions actions;
    posix_spawn_file_actions_adddup2(actions.get(), write_end.get(), STDOUT_FILENO);
    std::vector<std::string> env;
    for (char **e = environ; *e != nullptr; ++e)
        env.emplace_back(*e);
    const pid_t pid = spawn(argv, env, actions);
    write_end.reset(); // so that reading ends when the child does
    std::string output;
    char buf[4096];
    // read returns 0 once every write end is closed, and -1 on error; either ends the loop.
    for (ssize_t n; (n = ::read(read_end.get(), buf, sizeof buf)) > 0;)
        output.append(buf, static_cast<size_t>(n));
    int status = 0;
    ::waitpid(pid, &status, 0);
    return output;
}

} // namespace sweeper::test
