#pragma once

#include "sheet/byte_reader.hpp"
#include "sheet/read_error.hpp"
#include "sheet/read_limits.hpp"
#include "sheet/worksheet.hpp"

namespace vorlane::sheet {

// The first worksheet of an Office Open XML workbook held in memory.
Expected<Worksheet> readXlsx(Bytes package, const ReadLimits &limits = {});

} // namespace vorlane::sheet
