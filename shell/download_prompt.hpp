#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace vorlane {

// Every download of the context asks the user where to save it, in a save
// dialog owned by the given window; cancelling the dialog cancels the download.
void askWhereToSaveDownloads(WebKitWebContext *context, GtkWindow *owner);

} // namespace vorlane
