/*
 * Hooks every download the context starts so that a modal save dialog picks its destination. The
 * owner window travels as signal user data, first to the context handler and then to each
 * download's handler.
 */
#include "shell/download_prompt.hpp"

#include <string>

namespace vorlane {

namespace {

gboolean decideDestination(WebKitDownload *download, gchar *suggested, gpointer owner) {
    GtkWidget *dialog = gtk_file_chooser_dialog_new(
        "保存文件", GTK_WINDOW(owner), GTK_FILE_CHOOSER_ACTION_SAVE, "取消", GTK_RESPONSE_CANCEL,
        "保存", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser *chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    // A missing or empty suggested name falls back to a fixed name.
    gtk_file_chooser_set_current_name(chooser, suggested && *suggested ? suggested : "download");
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        gchar *uri = gtk_file_chooser_get_uri(chooser);
        // The dialog has already confirmed any overwrite, so the download may replace an existing
        // file.
        webkit_download_set_allow_overwrite(download, TRUE);
        webkit_download_set_destination(download, uri);
        g_free(uri);
    } else {
        webkit_download_cancel(download);
    }
    gtk_widget_destroy(dialog);
    // Returning TRUE marks the destination as decided, even after a cancel.
    return TRUE;
}

void downloadStarted(WebKitWebContext *, WebKitDownload *download, gpointer owner) {
    g_signal_connect(download, "decide-destination", G_CALLBACK(decideDestination), owner);
}

} // namespace

void askWhereToSaveDownloads(WebKitWebContext *context, GtkWindow *owner) {
    g_signal_connect(context, "download-started", G_CALLBACK(downloadStarted), owner);
}

} // namespace vorlane
