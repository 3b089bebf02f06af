#pragma once
#include <gtk/gtk.h>

#include <memory>

namespace vorlane {

struct WidgetDestroy {
    void operator()(GtkWidget *widget) const { gtk_widget_destroy(widget); }
};
// A top-level window or dialog made for one use; GTK owns it until it is
// destroyed, which this does.
using ToplevelPtr = std::unique_ptr<GtkWidget, WidgetDestroy>;

} // namespace vorlane
