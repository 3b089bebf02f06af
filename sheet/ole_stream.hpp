#pragma once

#include "sheet/byte_reader.hpp"
#include "sheet/read_error.hpp"

#include <vector>

namespace vorlane::sheet {

// The workbook stream ("Workbook" in Excel 97 files, "Book" in Excel 5
// files) of a compound document held in memory.
Expected<std::vector<uint8_t>> readWorkbookStream(Bytes document, size_t maxSize);

} // namespace vorlane::sheet
