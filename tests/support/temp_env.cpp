#include "tests/support/temp_env.hpp"

#include <stdexcept>
#include <sys/stat.h>

namespace vorlane::test {

namespace {
const char *const kVariables[] = {"XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
                                  "XDG_CACHE_HOME", "HOME"};
}

TempEnv::TempEnv() {
    // Short: the runtime folder holds Unix socket paths.
    char pattern[] = "/tmp/vt-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    for (const char *name : kVariables) {
        const char *old = std::getenv(name);
        saved_[name] = old ? old : std::string("\x01");
    }
    for (const char *sub : {"run", "data", "config", "cache", "home"})
        std::filesystem::create_directories(root_ / sub);
    chmod((root_ / "run").c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtimeDir().c_str(), 1);
    setenv("XDG_DATA_HOME", dataHome().c_str(), 1);
    setenv("XDG_CONFIG_HOME", configHome().c_str(), 1);
    setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
    setenv("HOME", (root_ / "home").c_str(), 1);
}

TempEnv::~TempEnv() {
    for (auto &[name, value] : saved_) {
        if (value == "\x01")
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), value.c_str(), 1);
    }
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

} // namespace vorlane::test
