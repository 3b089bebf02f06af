#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vorlane::test {

// A whole file's bytes; empty when it cannot be read.
inline std::string fileText(const std::filesystem::path &path) {
    std::stringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

} // namespace vorlane::test
