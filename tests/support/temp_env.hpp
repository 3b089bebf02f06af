#pragma once
#include "tests/support/temp_dir.hpp"

#include <filesystem>
#include <map>
#include <string>

namespace vorlane::test {

// Private XDG and runtime folders for one test, set in this process's
// environment (children inherit them) and removed afterwards.
class TempEnv {
public:
    TempEnv();
    ~TempEnv();
    TempEnv(const TempEnv &) = delete;
    TempEnv &operator=(const TempEnv &) = delete;

    const std::filesystem::path &root() const { return dir_.path(); }
    std::string runtimeDir() const { return (root() / "run").string(); }
    std::string dataHome() const { return (root() / "data").string(); }
    std::string configHome() const { return (root() / "config").string(); }

private:
    TempDir dir_;
    std::map<std::string, std::string> saved_;
};

} // namespace vorlane::test
