/*
 * Builds a toplevel window around a new view related to the opener and lets the view's signals
 * drive the window. ready-to-show sizes and shows it, close destroys it, and title changes are
 * copied into it. The window stays hidden until ready-to-show.
 */
#include "shell/popup_window.hpp"

namespace vorlane {

namespace {

void showWhenReady(WebKitWebView *view, gpointer window) {
    WebKitWindowProperties *properties = webkit_web_view_get_window_properties(view);
    GdkRectangle geometry{};
    webkit_window_properties_get_geometry(properties, &geometry);
    // A geometry without a positive width and height keeps the 800 by 600 default.
    if (geometry.width > 0 && geometry.height > 0)
        gtk_window_set_default_size(GTK_WINDOW(window), geometry.width, geometry.height);
    gtk_widget_show_all(GTK_WIDGET(window));
}

void closeWindow(WebKitWebView *, gpointer window) {
    gtk_widget_destroy(GTK_WIDGET(window));
}

void keepTitle(WebKitWebView *view, GParamSpec *, gpointer window) {
    const char *title = webkit_web_view_get_title(view);
    // A null title becomes an empty window title.
    gtk_window_set_title(GTK_WINDOW(window), title ? title : "");
}

} // namespace

GtkWidget *openPopupWindow(WebKitWebView *opener) {
    GtkWidget *view = webkit_web_view_new_with_related_view(opener);
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    gtk_container_add(GTK_CONTAINER(window), view);
    // The window owns the view; the view's signals end the window.
    g_signal_connect(view, "ready-to-show", G_CALLBACK(showWhenReady), window);
    g_signal_connect(view, "close", G_CALLBACK(closeWindow), window);
    g_signal_connect(view, "notify::title", G_CALLBACK(keepTitle), window);
    return view;
}

} // namespace vorlane
