/*
 * Creates a uniquely named folder under /tmp and removes it with all its contents on destruction.
 */
#include "tests/support/temp_dir.hpp"

#include <fstream>
#include <stdexcept>
#include <stdlib.h>

namespace vorlane::test {

TempDir::TempDir() {
    char pattern[] = "/tmp/vt-XXXXXX";
    // mkdtemp fills in the X's in place and creates the folder with mode 0700.
    if (!mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing.
    std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::filesystem::path &file, const std::string &text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

} // namespace vorlane::test
