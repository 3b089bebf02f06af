#pragma once
#include "base/gobject_ptr.hpp"
#include "shell/resize_bands.hpp"

#include <gtk/gtk.h>

namespace vorlane {

// The frameless window base of the main window: a top-level window without
// caption or frame, its whole area client area, resizable from bands along
// every edge (the band strips lie above the content and take the pointer
// only there).
class FramelessWindow {
public:
    FramelessWindow();
    ~FramelessWindow();
    FramelessWindow(const FramelessWindow &) = delete;
    FramelessWindow &operator=(const FramelessWindow &) = delete;

    GtkWindow *window() const { return GTK_WINDOW(window_.get()); }
    void setContent(GtkWidget *content);
    bool maximized() const { return maximized_; }
    bool minimized() const { return minimized_; }

private:
    WindowArea bandAt(double xRoot, double yRoot) const;
    void showBands(bool visible);
    static gboolean onBandPress(GtkWidget *band, GdkEventButton *event, gpointer self);
    static gboolean onBandMotion(GtkWidget *band, GdkEventMotion *event, gpointer self);
    static gboolean onStateChanged(GtkWidget *, GdkEventWindowState *event, gpointer self);

    GObjectPtr<GtkWidget> window_;
    GtkWidget *overlay_;
    GtkWidget *bands_[4];
    bool maximized_ = false;
    bool minimized_ = false;
};

} // namespace vorlane
