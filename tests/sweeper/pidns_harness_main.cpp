// Runs as the first process of a fresh PID namespace, so that the sweeper it
// starts sees only this harness and its decoys, never the machine's other
// processes. Starts the decoys, runs sweeper to its end and writes what became
// of each decoy to REPORT. Leaving ends the namespace and every decoy left.
//
// The namespace has mounts of its own too: the account's home, where sweeper
// looks when HOME is unusable, is replaced by the test's folder, so a run
// never reaches the real one.
//
// usage: pidns_harness REPORT ACCOUNT_HOME [DECOY_PATH...] -- SWEEPER [ARG...]

#include "tests/support/eventually.hpp"

#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

pid_t start(const std::vector<std::string> &argv) {
    std::vector<char *> args;
    for (const auto &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return -1;
    return pid;
}

// The decoy counts as running once its own program has replaced the harness's.
bool runsAs(pid_t pid, const std::string &name) {
    std::error_code ec;
    auto exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    return !ec && exe.filename() == name;
}

std::string fate(pid_t pid) {
    int status = 0;
    const pid_t reaped = ::waitpid(pid, &status, WNOHANG);
    if (reaped == 0)
        return "running";
    return reaped == pid && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? "ended" : "gone";
}

std::string outcome(int status) {
    if (WIFEXITED(status))
        return "exit " + std::to_string(WEXITSTATUS(status));
    return "signal " + std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : -1);
}

} // namespace

int main(int argc, char **argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto split = std::find(args.begin(), args.end(), "--");
    if (args.size() < 2 || split < args.begin() + 2 || split + 1 == args.end())
        return 2;
    std::ofstream report(args.front());
    const passwd *account = getpwuid(getuid());
    if (account == nullptr ||
        ::mount(args[1].c_str(), account->pw_dir, nullptr, MS_BIND | MS_REC, nullptr) != 0) {
        report << "error the account's home could not be replaced\n";
        return 1;
    }
    const std::vector<std::string> decoys(args.begin() + 2, split);
    const std::vector<std::string> sweeper(split + 1, args.end());

    std::vector<pid_t> decoyPids;
    for (const auto &path : decoys) {
        const pid_t pid = start({path});
        const std::string name = fs::path(path).filename();
        if (pid < 0 || !vorlane::test::eventually([&] { return runsAs(pid, name); }, 5000ms)) {
            report << "error decoy " << name << " did not start\n";
            return 1;
        }
        decoyPids.push_back(pid);
    }

    const pid_t sweeperPid = start(sweeper);
    int status = 0;
    if (sweeperPid < 0 || ::waitpid(sweeperPid, &status, 0) != sweeperPid) {
        report << "error sweeper did not run\n";
        return 1;
    }
    report << "sweeper " << outcome(status) << "\n";
    for (size_t i = 0; i < decoys.size(); ++i)
        report << "decoy " << fs::path(decoys[i]).filename().string() << " " << fate(decoyPids[i])
               << "\n";
    return 0;
}
