#pragma once

#include "sheet/read_error.hpp"
#include "sheet/string_pool.hpp"
#include "sheet/zip_archive.hpp"

#include <string>
#include <vector>

namespace vorlane::sheet {

// Where the parts that make up the first worksheet are, and how its day
// numbers count.
struct XlsxLayout {
    std::string sheet;
    std::string sharedStrings; // "" when the workbook has none
    std::string styles;        // "" when the workbook has none
    bool date1904 = false;
};

// Follows the package relationships to the workbook part, and its sheet
// list and relationships to the first worksheet.
Expected<XlsxLayout> locateParts(const ZipArchive &zip, InflateBudget &budget);

// The shared strings, in order, into the pool; returns their count.
Expected<size_t> readXlsxSharedStrings(const ZipArchive &zip, const std::string &path,
                                       InflateBudget &budget, StringPool &pool);

// For each cell format (the "s" of a cell), whether it shows a date.
Expected<std::vector<bool>> readDateStyles(const ZipArchive &zip, const std::string &path,
                                           InflateBudget &budget);

} // namespace vorlane::sheet
