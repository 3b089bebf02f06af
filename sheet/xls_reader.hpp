#pragma once

#include "sheet/byte_reader.hpp"
#include "sheet/read_error.hpp"
#include "sheet/read_limits.hpp"
#include "sheet/worksheet.hpp"

namespace vorlane::sheet {

// The first worksheet of an Excel 97-2003 (BIFF8) or Excel 5/95 (BIFF5)
// workbook, given the whole compound-document file.
Expected<Worksheet> readXls(Bytes document, const ReadLimits &limits = {});

// The same from the workbook stream itself (tests and fuzzing reach the
// record reader directly this way).
Expected<Worksheet> readBiffStream(Bytes stream, const ReadLimits &limits = {});

// Excel 2.x, 3.0 and 4.0 files: a bare record stream, not a compound
// document. Whether the bytes start like one, and its first worksheet.
bool isOldBiffStream(Bytes head);
Expected<Worksheet> readOldBiffStream(Bytes stream, const ReadLimits &limits = {});

} // namespace vorlane::sheet
