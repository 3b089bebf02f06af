#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace sweeper::test {

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it at the
// end of the test. remove_all removes links without following them.
class TempDir {
public:
    TempDir() {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/sweeper-test-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path &path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Writes `text` to `file`, creating the folders above it.
inline void write_file(const std::filesystem::path &file, const std::string &text = "x") {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

} // namespace sweeper::test
