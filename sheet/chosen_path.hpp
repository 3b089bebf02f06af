#pragma once

#include <filesystem>

namespace vorlane::sheet {

// The file the open dialog means: a name given without an extension that
// does not exist as given gets the default extension ".xls", as the
// platform's open dialogs do.
std::filesystem::path withDefaultExtension(const std::filesystem::path &chosen);

} // namespace vorlane::sheet
