/*
 * Works out the program's per-user folders from the XDG variables or the home folder, and finds
 * the page bundle and extension folders relative to the running executable. The environment and
 * account lookups come in as functions, so resolve can be given any lookup; processEnv and
 * passwdHome are the defaults. Paths are built as plain strings, and the disk is only consulted by
 * the beside-the-executable test.
 */
#include "base/app_folders.hpp"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace vorlane {

namespace {

// Only values starting with '/' count; trailing slashes are cut but a lone "/" is kept, so
// "/home/u//" becomes "/home/u".
std::optional<std::string> absolute(const char *value) {
    if (value == nullptr || value[0] != '/')
        return std::nullopt;
    std::string path(value);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Avoids a double slash at the root: join("/", "/.config") gives "/.config", not "//.config".
std::string join(const std::string &base, const std::string &tail) {
    return (base == "/" ? std::string() : base) + tail;
}

// HOME wins over the account database; a relative HOME such as "u" falls through to the passwd
// entry.
std::optional<std::string> homeFolder(const EnvLookup &env, const AccountHome &home) {
    if (auto fromEnv = absolute(env("HOME")))
        return fromEnv;
    return absolute(home ? home() : nullptr);
}

std::optional<std::string> baseFolder(const char *variable, const char *underHome,
                                      const EnvLookup &env, const AccountHome &home) {
    if (auto set = absolute(env(variable)))
        return set;
    if (auto folder = homeFolder(env, home))
        return join(*folder, underHome);
    return std::nullopt;
}

} // namespace

const char *processEnv(const char *name) {
    return std::getenv(name);
}

const char *passwdHome() {
    const passwd *entry = getpwuid(getuid());
    return entry ? entry->pw_dir : nullptr;
}

std::optional<AppFolders> AppFolders::resolve(const EnvLookup &env, const AccountHome &home) {
    auto data = baseFolder("XDG_DATA_HOME", "/.local/share", env, home);
    auto config = baseFolder("XDG_CONFIG_HOME", "/.config", env, home);
    // Only the data folder is required; a config folder that cannot be found just leaves
    // folders.config empty.
    if (!data)
        return std::nullopt;
    AppFolders folders;
    folders.data = *data;
    folders.store = join(*data, "/Vorlane");
    folders.cache = folders.store + "/Cache";
    folders.group = folders.store + "/Group";
    folders.pictures = folders.cache + "/Pictures";
    if (config)
        folders.config = join(*config, "/Vorlane");
    return folders;
}

std::string executableFolder() {
    std::error_code error;
    // When the link cannot be read, the working folder "." is used as the executable's folder.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : exe.parent_path().string();
}

ProgramLayout ProgramLayout::around(const std::string &exeFolder) {
    namespace fs = std::filesystem;
    std::error_code error;
    auto pick = [&](const char *beside, const char *installed) {
        const std::string here = exeFolder + "/" + beside;
        // A folder of that name next to the executable wins; otherwise the installed path is
        // normalised lexically, so any ".." in it is folded into the path. An is_directory error
        // counts as absent.
        if (fs::is_directory(here, error))
            return here;
        return fs::path(exeFolder + "/" + installed).lexically_normal().string();
    };
    return {pick("skin", VORLANE_BUNDLE_FROM_BIN), pick("webext", VORLANE_EXTENSIONS_FROM_BIN)};
}

std::string bundleFolder() {
    return ProgramLayout::around(executableFolder()).bundle;
}

std::string extensionFolder() {
    return ProgramLayout::around(executableFolder()).extensions;
}

} // namespace vorlane
