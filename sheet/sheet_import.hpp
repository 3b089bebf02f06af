#pragma once

#include "sheet/workbook.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace vorlane::sheet {

// What the three sheet commands do once the user has picked a file (or
// not), without any window: the loaded workbook and the replies.
class SheetImport {
public:
    // Loads the workbook at path into a fresh component and, on success,
    // makes it the loaded one and answers its last row. A file that cannot
    // be read answers -1, as a cancelled dialog does, and the workbook
    // loaded before stays loaded.
    int32_t open(const std::filesystem::path &path);
    // The same for the dialog's outcome: nothing chosen answers -1.
    int32_t open(const std::optional<std::filesystem::path> &chosen) {
        return chosen ? open(*chosen) : -1;
    }

    // The record of item index (sheet row index + 1); the empty text for
    // an index outside 0 to lastRow() - 1.
    std::string readRow(int32_t index) const;

    // Every item row as a list of records.
    std::string readAll() const;

    int32_t lastRow() const { return static_cast<int32_t>(workbook_.firstSheet().lastRow()); }

    void setLimits(const ReadLimits &limits) { limits_ = limits; }

private:
    Workbook workbook_;
    ReadLimits limits_;
};

} // namespace vorlane::sheet
