#pragma once
#include <filesystem>
#include <string>

namespace vorlane::test {

// A fresh folder under /tmp, removed with everything in it at the end of the
// test (links inside are removed, never followed). Its name is short: it may
// hold Unix socket paths.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::filesystem::path &path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Writes `text` to `file`, creating the folders above it.
void writeFile(const std::filesystem::path &file, const std::string &text = "x");

} // namespace vorlane::test
