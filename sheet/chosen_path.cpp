/*
 * Adds ".xls" to a chosen name that has no extension and does not exist as given.
 */
#include "sheet/chosen_path.hpp"

namespace vorlane::sheet {

std::filesystem::path withDefaultExtension(const std::filesystem::path &chosen) {
    std::error_code error;
    // "report" becomes "report.xls" unless "report" exists; a failed existence check counts as
    // absent.
    if (chosen.has_extension() || std::filesystem::exists(chosen, error))
        return chosen;
    std::filesystem::path withExtension = chosen;
    withExtension += ".xls";
    return withExtension;
}

} // namespace vorlane::sheet
