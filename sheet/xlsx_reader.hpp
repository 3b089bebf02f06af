#pragma once

#include "byte_reader.hpp"
#include "read_error.hpp"
#include "read_limits.hpp"
#include "worksheet.hpp"

namespace vorlane::sheet {

// The first worksheet of an Office Open XML workbook held in memory.
Expected<Worksheet> readXlsx(Bytes package, const ReadLimits &limits = {});

} // namespace vorlane::sheet
