#pragma once
#include <cstdlib>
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

    const std::filesystem::path &root() const { return root_; }
    std::string runtimeDir() const { return (root_ / "run").string(); }
    std::string dataHome() const { return (root_ / "data").string(); }
    std::string configHome() const { return (root_ / "config").string(); }

private:
    std::filesystem::path root_;
    std::map<std::string, std::string> saved_;
};

} // namespace vorlane::test
