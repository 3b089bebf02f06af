#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <optional>

namespace vorlane {
class CommandDispatcher;
class SubsystemHost;
} // namespace vorlane

namespace vorlane::sheet {

// Asks the user for a workbook in a modal file chooser owned by owner,
// every file offered; nothing when cancelled. The dialog's nested loop
// keeps the main loop running. onShown, when given, runs inside that loop
// once the dialog is up (the test host answers the dialog through it).
std::optional<std::filesystem::path>
chooseWorkbook(GtkWindow *owner, const std::function<void(GtkDialog *)> &onShown = {});

using WorkbookChooser = std::function<std::optional<std::filesystem::path>()>;

// hOpenExcel (6034), hReadRow (6035) and hReadAll (6036), sharing one
// loaded workbook that lives as long as the dispatcher's handlers.
void addSheetCommands(CommandDispatcher &dispatcher, WorkbookChooser chooser);

// The same with the file chooser owned by the host's window.
void addSheetCommands(SubsystemHost &host);

} // namespace vorlane::sheet
