#pragma once

#include <gtk/gtk.h>

#include <memory>

namespace vorlane::sweeper {

inline constexpr const char *kDoneText = "缓存清理完毕";
inline constexpr const char *kDoneCaption = "提示";

struct WidgetDestroy {
    void operator()(GtkWidget *widget) const { gtk_widget_destroy(widget); }
};
// A top-level window; GTK owns it until it is destroyed.
using ToplevelPtr = std::unique_ptr<GtkWidget, WidgetDestroy>;

// The message box that says the cache was cleaned: no owner window, one OK button.
ToplevelPtr makeDoneDialog();

// Shows that message box and waits until the user closes it. Without a
// display the text goes to standard output instead.
void announceDone();

} // namespace vorlane::sweeper
