#pragma once
#include <functional>
#include <optional>
#include <string>

namespace vorlane {

// Reads one environment variable; nullptr when unset.
using EnvLookup = std::function<const char *(const char *)>;
// The home folder of the account database; nullptr when unknown.
using AccountHome = std::function<const char *()>;

const char *processEnv(const char *name);
const char *passwdHome();

// The application's folders. The program and the cache cleaner both take
// them from here, so they can never disagree about where the cache is.
struct AppFolders {
    std::string data;     // common application data: $XDG_DATA_HOME, else ~/.local/share
    std::string cache;    // data + "/Vorlane/Cache": the browser's cache and cookie store
    std::string group;    // data + "/Vorlane/Group": the QQ group shortcuts
    std::string pictures; // cache + "/Pictures": the pictures the pages download
    std::string store;    // data + "/Vorlane": the program's own files
    std::string config;   // $XDG_CONFIG_HOME/Vorlane, else ~/.config/Vorlane; empty when unknown

    // Only absolute values count, as the XDG base-directory rules ask, and
    // trailing slashes are dropped. Nothing when no absolute data folder is known:
    // the folders must never be taken relative to the root or the working
    // folder.
    static std::optional<AppFolders> resolve(const EnvLookup &env = processEnv,
                                             const AccountHome &home = passwdHome);
};

// The folder of the running executable (links resolved).
std::string executableFolder();

// Where the page bundle and the web-process extension folder are, for an
// executable in exeFolder: beside it as "skin" and "webext" (the build
// folder), else at their places in the installed tree, relative to the
// executable so that a moved prefix still works.
struct ProgramLayout {
    std::string bundle;
    std::string extensions;
    static ProgramLayout around(const std::string &exeFolder);
};

std::string bundleFolder();
std::string extensionFolder();

} // namespace vorlane
