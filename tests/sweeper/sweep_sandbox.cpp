/*
 * Builds the environment and command line for one sweeper run and reads back what the run left.
 * runLaunch combines harnessCommand with runEnvironment. harnessCommand copies the decoy program
 * into the sandbox's bin folder under each requested name and wraps the harness in unshare.
 * runEnvironment keeps the test's environment minus session variables and points HOME and the XDG
 * folders into the sandbox. SweepRun starts that launch in the work folder with stdout sent to a
 * file; report parses the harness's report lines and output returns the captured stdout.
 */
#include "tests/sweeper/sweep_sandbox.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace vorlane::sweeper::test {
namespace {

using namespace std::chrono_literals;

// True for variables that would lead the run into the user's real session: HOME, every XDG_
// variable, the session bus, and the display names unless the run is meant to show windows.
// rfind(prefix, 0) is a starts-with test.
bool isIsolatedVariable(const std::string &entry, bool withDisplay) {
    static const char *const kDropped[] = {"HOME=", "XDG_", "DBUS_SESSION_BUS_ADDRESS="};
    for (const char *prefix : kDropped)
        if (entry.rfind(prefix, 0) == 0)
            return true;
    const bool display = entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0;
    return display && !withDisplay;
}

std::vector<std::string> runEnvironment(const Sandbox &box, const RunOptions &options) {
    std::map<std::string, std::string> vars;
    for (char **e = environ; *e != nullptr; ++e) {
        std::string entry(*e);
        auto eq = entry.find('=');
        if (eq != std::string::npos && !isIsolatedVariable(entry, options.withDisplay))
            vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    // Set after the filter, so these sandbox paths always replace any inherited values.
    vars["HOME"] = box.home();
    vars["XDG_DATA_HOME"] = box.data();
    vars["XDG_CONFIG_HOME"] = box.root() / "config";
    vars["XDG_CACHE_HOME"] = box.root() / "cache";
    vars["XDG_RUNTIME_DIR"] = box.root() / "runtime";
    vars["NO_AT_BRIDGE"] = "1";           // no accessibility bus to look for
    vars["GSETTINGS_BACKEND"] = "memory"; // no dconf writes outside the sandbox
    // Applied last: a value overrides anything above, and nullopt removes the variable, even one
    // set here.
    for (const auto &[name, value] : options.env) {
        if (value)
            vars[name] = *value;
        else
            vars.erase(name);
    }
    std::vector<std::string> env;
    // The map leaves one entry per name, in name order.
    for (const auto &[name, value] : vars)
        env.push_back(name + "=" + value);
    return env;
}

std::vector<std::string> harnessCommand(const Sandbox &box, const RunOptions &options,
                                        const fs::path &report) {
    // --kill-child: should the test give up on the run, killing unshare takes
    // the whole namespace with it.
    std::vector<std::string> argv = {"unshare",      "--pid",     "--fork", "--mount-proc",
                                     "--kill-child", HARNESS_EXE, report,   box.accountHome()};
    for (const auto &name : options.decoys) {
        // Sweeper matches on the decoy's file name and the report is keyed by it, so each copy
        // carries the requested name. overwrite_existing lets the same name be copied again in
        // this sandbox.
        const fs::path copy = box.bin() / name;
        fs::copy_file(DECOY_EXE, copy, fs::copy_options::overwrite_existing);
        argv.push_back(copy);
    }
    argv.push_back("--");
    argv.push_back(SWEEPER_EXE);
    argv.insert(argv.end(), options.args.begin(), options.args.end());
    return argv;
}

ChildProcess::Launch runLaunch(const Sandbox &box, const RunOptions &options,
                               const fs::path &report, const fs::path &output) {
    return {
        harnessCommand(box, options, report), runEnvironment(box, options), box.work(), output, {}};
}

} // namespace

Sandbox::Sandbox() {
    for (const auto &dir :
         {home(), data(), work(), bin(), accountHome(), root() / "config", root() / "cache"})
        fs::create_directories(dir);
    // Created separately and limited to owner access (0700), the mode the XDG spec requires for
    // XDG_RUNTIME_DIR.
    fs::create_directory(root() / "runtime");
    fs::permissions(root() / "runtime", fs::perms::owner_all);
}

// runLaunch reads reportPath_ and outputPath_, so both must be initialised before child_.
SweepRun::SweepRun(const Sandbox &box, const RunOptions &options)
    : reportPath_(box.root() / "report.txt"), outputPath_(box.root() / "stdout.txt"),
      child_(runLaunch(box, options, reportPath_, outputPath_)) {}

Report SweepRun::report() const {
    Report report;
    std::ifstream in(reportPath_);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind, rest;
        words >> kind;
        // Example: "decoy my-bootpad ended" gives kind "decoy" and rest "my-bootpad ended", split
        // at the last space into name "my-bootpad" and fate "ended". Any other kind, such as
        // "error", is kept whole in error.
        std::getline(words >> std::ws, rest);
        if (kind == "sweeper")
            report.sweeper = rest;
        else if (kind == "decoy")
            report.decoys[rest.substr(0, rest.rfind(' '))] = rest.substr(rest.rfind(' ') + 1);
        else
            report.error += line + "\n";
    }
    return report;
}

std::string SweepRun::output() const {
    std::ifstream in(outputPath_);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool pidNamespacesAvailable() {
    // The probe runs once per test program, and the static keeps its answer for later calls.
    static const bool available = [] {
        ChildProcess probe({"unshare", "--pid", "--fork", "--mount-proc", "true"});
        return probe.waitFor(10s) == 0;
    }();
    return available;
}

} // namespace vorlane::sweeper::test
