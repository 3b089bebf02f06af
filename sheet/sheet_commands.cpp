/*
 * Registers the spreadsheet commands on a dispatcher. One shared SheetImport is captured by the
 * OpenExcel, ReadRow and ReadAll handlers, so a workbook opened through OpenExcel is the one the
 * later reads use. chooseWorkbook runs a modal GTK file chooser limited to local files. It returns
 * the chosen path through withDefaultExtension, or nullopt when nothing is chosen.
 */
#include "sheet/sheet_commands.hpp"

#include "sheet/chosen_path.hpp"
#include "sheet/sheet_import.hpp"

#include "base/glib_source.hpp"
#include "base/gobject_ptr.hpp"
#include "channel/command_dispatcher.hpp"
#include "channel/command_table.hpp"
#include "shell/subsystem_host.hpp"
#include "shell/toplevel_ptr.hpp"

#include <memory>

namespace vorlane::sheet {

namespace {

struct ShownCall {
    std::function<void(GtkDialog *)> call;
    GtkDialog *dialog;
    GSourceId source; // until it has run
};

// The id is released before the call, since returning G_SOURCE_REMOVE ends the source itself.
gboolean runShown(gpointer data) {
    auto *shown = static_cast<ShownCall *>(data);
    shown->source.release();
    shown->call(shown->dialog);
    return G_SOURCE_REMOVE;
}

} // namespace

std::optional<std::filesystem::path>
chooseWorkbook(GtkWindow *owner, const std::function<void(GtkDialog *)> &onShown) {
    const ToplevelPtr dialog(
        gtk_file_chooser_dialog_new("打开", owner, GTK_FILE_CHOOSER_ACTION_OPEN, "取消(_C)",
                                    GTK_RESPONSE_CANCEL, "打开(_O)", GTK_RESPONSE_ACCEPT, nullptr));
    gtk_window_set_modal(GTK_WINDOW(dialog.get()), TRUE);
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog.get()), TRUE);

    ShownCall shown{onShown, GTK_DIALOG(dialog.get()), {}};
    // The idle callback is queued before gtk_dialog_run, whose nested main loop runs it while the
    // dialog is shown. shown stays on this stack frame for the whole run.
    if (onShown)
        shown.source.reset(g_idle_add(runShown, &shown));
    const gint response = gtk_dialog_run(GTK_DIALOG(dialog.get()));
    // Any response other than accept, closing the window included, yields nullopt.
    if (response != GTK_RESPONSE_ACCEPT)
        return std::nullopt;
    const GCharPtr name(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog.get())));
    if (!name)
        return std::nullopt;
    return withDefaultExtension(name.get());
}

void addSheetCommands(CommandDispatcher &dispatcher, WorkbookChooser chooser) {
    auto import = std::make_shared<SheetImport>();
    // The chooser is moved into the handler, which runs it each time OpenExcel arrives and replies
    // with open's number.
    dispatcher.add(command::OpenExcel, [import, chooser = std::move(chooser)](CommandContext &c) {
        c.replyNumber(import->open(chooser()));
    });
    dispatcher.add(command::ReadRow,
                   [import](CommandContext &c) { c.replyText(import->readRow(c.numValue())); });
    dispatcher.add(command::ReadAll,
                   [import](CommandContext &c) { c.replyText(import->readAll()); });
}

void addSheetCommands(SubsystemHost &host) {
    GtkWindow *owner = host.ownerWindow();
    // The owner window pointer is captured as is and handed to every chooser dialog as its parent.
    addSheetCommands(host.dispatcher(), [owner] { return chooseWorkbook(owner); });
}

} // namespace vorlane::sheet
