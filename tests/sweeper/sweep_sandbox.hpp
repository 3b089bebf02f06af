#pragma once

#include "tests/support/child_process.hpp"
#include "tests/support/temp_dir.hpp"

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorlane::sweeper::test {

namespace fs = std::filesystem;
using vorlane::test::ChildProcess;
using vorlane::test::TempDir;

// The private folders of one sweeper run: home, XDG folders, a working folder,
// a folder for the decoy programs and one in place of the account's home.
class Sandbox {
public:
    Sandbox();

    fs::path root() const { return dir_.path(); }
    fs::path home() const { return root() / "home"; }
    fs::path data() const { return root() / "data"; }
    fs::path work() const { return root() / "work"; }
    fs::path bin() const { return root() / "bin"; }
    // Mounted over the account's home (from the password file) inside a run.
    fs::path accountHome() const { return root() / "account"; }
    fs::path cache() const { return data() / "Vorlane" / "Cache"; }
    fs::path trashedCache() const { return data() / "Trash" / "files" / "Cache"; }

private:
    TempDir dir_;
};

struct RunOptions {
    std::vector<std::string> decoys; // names of decoy processes started beside sweeper
    std::vector<std::string> args;   // passed to sweeper
    bool withDisplay = false;        // else DISPLAY and WAYLAND_DISPLAY are unset
    // Applied last; nullopt unsets the variable.
    std::vector<std::pair<std::string, std::optional<std::string>>> env;
};

// What the harness saw: sweeper's "exit N" or "signal N", each decoy's fate
// ("ended", "running", "gone"), and any set-up error.
struct Report {
    std::string sweeper;
    std::map<std::string, std::string> decoys;
    std::string error;
};

// One run of the real sweeper inside its own PID namespace, so it can end
// nothing but its own decoys.
class SweepRun {
public:
    SweepRun(const Sandbox &box, const RunOptions &options);

    bool waitForExit(std::chrono::milliseconds timeout) {
        return child_.waitFor(timeout).has_value();
    }
    Report report() const;
    std::string output() const; // sweeper's standard output

private:
    fs::path reportPath_;
    fs::path outputPath_;
    ChildProcess child_;
};

// Whether this user may make PID namespaces (root, or CI).
bool pidNamespacesAvailable();

} // namespace vorlane::sweeper::test
