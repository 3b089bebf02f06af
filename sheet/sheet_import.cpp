#include "sheet/sheet_import.hpp"

#include "sheet/product_record.hpp"

namespace vorlane::sheet {

int32_t SheetImport::open(const std::filesystem::path &path) {
    Workbook next;
    next.setFileName(path);
    if (!next.read(limits_))
        return -1;
    workbook_ = std::move(next);
    return lastRow();
}

std::string SheetImport::readRow(int32_t index) const {
    if (index < 0 || index >= lastRow())
        return {};
    const Worksheet &sheet = workbook_.firstSheet();
    return productRecord(sheet, detectLayout(sheet), static_cast<uint32_t>(index) + 1);
}

std::string SheetImport::readAll() const {
    return productList(workbook_.firstSheet());
}

} // namespace vorlane::sheet
