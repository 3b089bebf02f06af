#pragma once

#include "sheet/byte_reader.hpp"

#include "base/text_converter.hpp"

#include <cstdint>
#include <string>

namespace vorlane::sheet {

// Decodes the 8-bit texts of BIFF5 workbooks from the workbook's code page
// (its CODEPAGE record; Windows-1252 when there is none).
class CodePageDecoder {
public:
    explicit CodePageDecoder(uint16_t codePage = 1252);

    // Undecodable bytes come out as U+FFFD.
    void append(std::string &out, Bytes text) const;

private:
    TextConverter converter_;
};

// The iconv name of a Windows code page number.
std::string iconvName(uint16_t codePage);

} // namespace vorlane::sheet
