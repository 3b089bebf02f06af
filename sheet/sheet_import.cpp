/*
 * Backs the three sheet commands without any window. open reads the chosen file into a fresh
 * Workbook and swaps it in only when both the read and the size check pass, so readRow and readAll
 * always see the last workbook that loaded completely.
 */
#include "sheet/sheet_import.hpp"

#include "sheet/product_record.hpp"

#include "base/app_log.hpp"

#include <string>

namespace vorlane::sheet {

namespace {

void logRefusal(const std::filesystem::path &path, std::string_view why) {
    appLog("hOpenExcel: " + path.string() + " not loaded: " + std::string(why));
}

} // namespace

int32_t SheetImport::open(const std::filesystem::path &path) {
    Workbook next;
    next.setFileName(path);
    if (auto status = next.read(limits_); !status) {
        logRefusal(path, describe(status.error()));
        return -1;
    }
    // Refused before anything is built: hReadAll must always be able to
    // answer the whole list.
    const size_t allowance = limits_.renderedAllowance(next.fileBytes());
    // The allowance is derived from the loaded file's size, so a larger file may render a longer
    // list; a workbook whose list would pass it is refused before it replaces the current one.
    if (productListSize(next.firstSheet(), allowance) > allowance) {
        logRefusal(path,
                   "its list of items would exceed " + std::to_string(allowance >> 20) + " MB");
        return -1;
    }
    workbook_ = std::move(next);
    return lastRow();
}

std::string SheetImport::readRow(int32_t index) const {
    if (index < 0 || index >= lastRow())
        return {};
    const Worksheet &sheet = workbook_.firstSheet();
    // Item index n reads sheet row n + 1, so row 0 is never an item and index lastRow() - 1 reads
    // the last row.
    return productRecord(sheet, detectLayout(sheet), static_cast<uint32_t>(index) + 1);
}

std::string SheetImport::readAll() const {
    return productList(workbook_.firstSheet());
}

} // namespace vorlane::sheet
