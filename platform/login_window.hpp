#pragma once
#include <gtk/gtk.h>

namespace vorlane {

// The account login window; hidden until a command shows it.
class TfrmMMLogin {
public:
    TfrmMMLogin();
    ~TfrmMMLogin();
    TfrmMMLogin(const TfrmMMLogin &) = delete;
    TfrmMMLogin &operator=(const TfrmMMLogin &) = delete;

    GtkWindow *window() const { return GTK_WINDOW(window_); }

private:
    GtkWidget *window_;
};

} // namespace vorlane
