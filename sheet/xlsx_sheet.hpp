#pragma once

#include "sheet/read_error.hpp"
#include "sheet/worksheet.hpp"
#include "sheet/zip_archive.hpp"

#include <string>
#include <vector>

namespace vorlane::sheet {

struct SheetContext {
    size_t sharedStrings;            // count of pool entries that are shared strings
    const std::vector<bool> *dateXf; // cell formats showing dates; null unless 1904
};

// The cells of a worksheet part into sheet. Row and cell positions may be
// given (r attributes) or follow on from the previous ones; the dimension
// element is ignored.
Status readXlsxSheet(const ZipArchive &zip, const std::string &path, InflateBudget &budget,
                     const SheetContext &context, Worksheet &sheet);

} // namespace vorlane::sheet
