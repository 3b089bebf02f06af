#pragma once

#include "sheet/byte_reader.hpp"
#include "sheet/read_error.hpp"
#include "sheet/read_limits.hpp"
#include "sheet/worksheet.hpp"

#include <filesystem>

namespace vorlane::sheet {

enum class WorkbookFormat { Xls, Xlsx, OldXls, Unknown };

// Told by the first bytes, never by the file name: a compound document
// (Excel 97-2003, Excel 5), a zip package (Office Open XML) or the bare
// record stream of Excel 2.x-4.0.
WorkbookFormat detectFormat(Bytes head);

// The first worksheet of a workbook held in memory, in either format.
Expected<Worksheet> readWorkbook(Bytes file, const ReadLimits &limits = {});

// The window's spreadsheet component: one workbook, of which only the
// first worksheet is kept. Starts as an empty workbook.
class Workbook {
public:
    void clear() { sheet_ = Worksheet(); }
    void setFileName(std::filesystem::path path) { fileName_ = std::move(path); }
    const std::filesystem::path &fileName() const { return fileName_; }

    // Loads the workbook at fileName(). On failure the content is left as
    // it was.
    Status read(const ReadLimits &limits = {});

    const Worksheet &firstSheet() const { return sheet_; }
    // The size of the file the content was read from.
    size_t fileBytes() const { return fileBytes_; }

private:
    std::filesystem::path fileName_;
    size_t fileBytes_ = 0;
    Worksheet sheet_;
};

} // namespace vorlane::sheet
