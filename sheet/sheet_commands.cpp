#include "sheet/sheet_commands.hpp"

#include "sheet/chosen_path.hpp"
#include "sheet/sheet_import.hpp"

#include "channel/command_dispatcher.hpp"
#include "channel/command_table.hpp"
#include "shell/subsystem_host.hpp"

#include <memory>

namespace vorlane::sheet {

namespace {

struct WidgetDestroy {
    void operator()(GtkWidget *widget) const { gtk_widget_destroy(widget); }
};

struct GFreeDeleter {
    void operator()(gchar *text) const { g_free(text); }
};

struct ShownCall {
    std::function<void(GtkDialog *)> call;
    GtkDialog *dialog;
};

gboolean runShown(gpointer data) {
    const auto *shown = static_cast<const ShownCall *>(data);
    shown->call(shown->dialog);
    return G_SOURCE_REMOVE;
}

} // namespace

std::optional<std::filesystem::path>
chooseWorkbook(GtkWindow *owner, const std::function<void(GtkDialog *)> &onShown) {
    std::unique_ptr<GtkWidget, WidgetDestroy> dialog(
        gtk_file_chooser_dialog_new("打开", owner, GTK_FILE_CHOOSER_ACTION_OPEN, "取消(_C)",
                                    GTK_RESPONSE_CANCEL, "打开(_O)", GTK_RESPONSE_ACCEPT, nullptr));
    gtk_window_set_modal(GTK_WINDOW(dialog.get()), TRUE);
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog.get()), TRUE);

    ShownCall shown{onShown, GTK_DIALOG(dialog.get())};
    guint source = 0;
    if (onShown)
        source = g_idle_add(runShown, &shown);
    const gint response = gtk_dialog_run(GTK_DIALOG(dialog.get()));
    if (source && g_main_context_find_source_by_id(nullptr, source))
        g_source_remove(source);
    if (response != GTK_RESPONSE_ACCEPT)
        return std::nullopt;
    std::unique_ptr<gchar, GFreeDeleter> name(
        gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog.get())));
    if (!name)
        return std::nullopt;
    return withDefaultExtension(name.get());
}

void addSheetCommands(CommandDispatcher &dispatcher, WorkbookChooser chooser) {
    auto import = std::make_shared<SheetImport>();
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
    addSheetCommands(host.dispatcher(), [owner] { return chooseWorkbook(owner); });
}

} // namespace vorlane::sheet
