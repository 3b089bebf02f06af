#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace vorlane {

// A popup asked for by a page: a new view related to the opener, shown in a
// plain window of its own once the engine says it is ready, closed with it.
GtkWidget *openPopupWindow(WebKitWebView *opener);

} // namespace vorlane
