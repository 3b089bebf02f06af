/*
 * Test helpers for finding and reading sheet fixtures: paths are joined under the SHEET_FIXTURES
 * directory, fixtureBytes reads a whole file as raw bytes, and rowLabelled scans column A from row
 * 0 through lastRow for an exact match.
 */
#pragma once

#include "sheet/worksheet.hpp"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vorlane::sheet::test {

inline std::filesystem::path fixture(const std::string &name) {
    return std::filesystem::path(SHEET_FIXTURES) / name;
}

inline std::vector<uint8_t> fixtureBytes(const std::string &name) {
    std::ifstream in(fixture(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The row whose column A holds label, or -1.
inline int64_t rowLabelled(const Worksheet &sheet, const std::string &label) {
    for (uint32_t row = 0; row <= sheet.lastRow(); ++row)
        if (sheet.text(row, 0) == label)
            return row;
    return -1;
}

} // namespace vorlane::sheet::test
