#pragma once

#include "sheet/biff_records.hpp"
#include "sheet/code_page.hpp"
#include "sheet/string_pool.hpp"

#include <string>

namespace vorlane::sheet {

// How the texts of one workbook are stored: BIFF8 as UTF-16 or its
// compressed low bytes, BIFF5 as bytes of the workbook's code page.
struct BiffText {
    bool biff8;
    const CodePageDecoder &codePage;

    // A text with a character count of countBytes (1 or 2) bytes, as in
    // LABEL, FORMAT and BOUNDSHEET records. Appends to out; false when the
    // record is too short.
    bool read(ByteReader &in, size_t countBytes, std::string &out) const;
    // The text of a STRING record (a formula's text result), which may go
    // on in CONTINUE records.
    bool readContinued(std::vector<Bytes> segments, std::string &out) const;
};

// The shared string table (SST and its CONTINUE records) into the pool, in
// order, so that a string's index is its pool id. Returns the count read;
// a damaged table keeps the strings before the damage.
size_t readSharedStrings(std::vector<Bytes> segments, StringPool &pool);

} // namespace vorlane::sheet
