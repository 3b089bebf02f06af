#include "app_paths.hpp"

#include <cstdlib>
#include <filesystem>
#include <glib.h>

namespace vorlane {

std::string executableFolder() {
    std::error_code error;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : exe.parent_path().string();
}

std::string bundleFolder() { return executableFolder() + "/skin"; }

std::string commonAppDataFolder() {
    // Read each time: tests and the cleaner point it elsewhere per run.
    if (const char *data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return data;
    return std::string(g_get_home_dir()) + "/.local/share";
}

std::string browserCacheFolder() { return commonAppDataFolder() + "/Vorlane/Cache"; }

} // namespace vorlane
