/*
 * Owns a top-level GTK window whose close button only hides it, until the destructor destroys and
 * releases it.
 */
#include "login_window.hpp"

namespace vorlane {

TfrmMMLogin::TfrmMMLogin() : window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)) {
    g_object_ref_sink(window_);
    g_signal_connect(window_, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);
}

TfrmMMLogin::~TfrmMMLogin() {
    gtk_widget_destroy(window_);
    g_object_unref(window_);
}

} // namespace vorlane
