/*
 * Points the XDG variables and HOME at subfolders of a fresh TempDir, saving the previous values
 * so the destructor can restore them.
 */
#include "tests/support/temp_env.hpp"

#include <cstdlib>
#include <sys/stat.h>

namespace vorlane::test {

namespace {
const char *const kVariables[] = {"XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
                                  "XDG_CACHE_HOME", "HOME"};
}

TempEnv::TempEnv() {
    for (const char *name : kVariables) {
        const char *old = std::getenv(name);
        // "\x01" marks a variable that was unset, so the destructor unsets it instead of setting
        // it empty.
        saved_[name] = old ? old : std::string("\x01");
    }
    for (const char *sub : {"run", "data", "config", "cache", "home"})
        std::filesystem::create_directories(root() / sub);
    // XDG_RUNTIME_DIR must be owned by the user with mode 0700.
    chmod((root() / "run").c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtimeDir().c_str(), 1);
    setenv("XDG_DATA_HOME", dataHome().c_str(), 1);
    setenv("XDG_CONFIG_HOME", configHome().c_str(), 1);
    setenv("XDG_CACHE_HOME", (root() / "cache").c_str(), 1);
    setenv("HOME", (root() / "home").c_str(), 1);
}

TempEnv::~TempEnv() {
    for (auto &[name, value] : saved_) {
        if (value == "\x01")
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), value.c_str(), 1);
    }
}

} // namespace vorlane::test
