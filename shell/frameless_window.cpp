/*
 * Builds an undecorated top-level window whose content sits in an overlay, with four event-box
 * strips laid over its edges for resizing. When the pointer moves over a strip, its root position
 * goes through bandAt to a window area, and the strip shows the matching resize cursor. A press on
 * a strip turns that area into a GDK edge and hands the resize to the window manager. Window-state
 * events keep the maximised and minimised flags and hide the strips while the window is maximised.
 * Every handler gets this object as user data, so the destructor disconnects them all before the
 * window is destroyed.
 */
#include "shell/frameless_window.hpp"

#include "shell/window_edges.hpp"

namespace vorlane {

namespace {

struct Band {
    GtkAlign halign, valign;
    int width, height; // -1: the whole side
};
// Left and top bands are five pixels, right and bottom four.
constexpr Band kBands[4] = {
    {GTK_ALIGN_START, GTK_ALIGN_FILL, 5, -1},
    {GTK_ALIGN_FILL, GTK_ALIGN_START, -1, 5},
    {GTK_ALIGN_END, GTK_ALIGN_FILL, 4, -1},
    {GTK_ALIGN_FILL, GTK_ALIGN_END, -1, 4},
};

// Returns named cursors from the CSS cursor set; any area not listed, such as the interior, gets
// the default arrow.
const char *cursorOf(WindowArea code) {
    switch (code) {
    case WindowArea::Left:
        return "w-resize";
    case WindowArea::Right:
        return "e-resize";
    case WindowArea::Top:
        return "n-resize";
    case WindowArea::Bottom:
        return "s-resize";
    case WindowArea::TopLeft:
        return "nw-resize";
    case WindowArea::TopRight:
        return "ne-resize";
    case WindowArea::BottomLeft:
        return "sw-resize";
    case WindowArea::BottomRight:
        return "se-resize";
    default:
        return "default";
    }
}

} // namespace

// The new top-level is sunk, so the smart pointer owns a strong reference; the overlay becomes the
// window's child.
FramelessWindow::FramelessWindow()
    : window_(GTK_WIDGET(g_object_ref_sink(gtk_window_new(GTK_WINDOW_TOPLEVEL)))),
      overlay_(gtk_overlay_new()) {
    gtk_window_set_decorated(GTK_WINDOW(window_.get()), FALSE);
    gtk_window_set_resizable(GTK_WINDOW(window_.get()), TRUE);
    gtk_container_add(GTK_CONTAINER(window_.get()), overlay_);
    // The strips are made in kBands order: left, top, right, bottom.
    for (int i = 0; i < 4; ++i) {
        GtkWidget *band = gtk_event_box_new();
        // A window of its own, so the band can carry its own cursor.
        gtk_event_box_set_visible_window(GTK_EVENT_BOX(band), TRUE);
        gtk_widget_set_app_paintable(band, TRUE);
        gtk_widget_set_halign(band, kBands[i].halign);
        gtk_widget_set_valign(band, kBands[i].valign);
        gtk_widget_set_size_request(band, kBands[i].width, kBands[i].height);
        // Event boxes deliver no motion or press events unless these are requested.
        gtk_widget_add_events(band, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK);
        g_signal_connect(band, "button-press-event", G_CALLBACK(&FramelessWindow::onBandPress),
                         this);
        g_signal_connect(band, "motion-notify-event", G_CALLBACK(&FramelessWindow::onBandMotion),
                         this);
        gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), band);
        bands_[i] = band;
    }
    g_signal_connect(window_.get(), "window-state-event",
                     G_CALLBACK(&FramelessWindow::onStateChanged), this);
    gtk_widget_show_all(overlay_);
}

FramelessWindow::~FramelessWindow() {
    // Disconnecting first keeps any signal raised while the widgets are torn down from reaching
    // this object.
    g_signal_handlers_disconnect_by_data(window_.get(), this);
    for (GtkWidget *band : bands_)
        g_signal_handlers_disconnect_by_data(band, this);
    gtk_widget_destroy(window_.get());
}

void FramelessWindow::setContent(GtkWidget *content) {
    gtk_container_add(GTK_CONTAINER(overlay_), content);
    gtk_widget_show(content);
}

WindowArea FramelessWindow::bandAt(double xRoot, double yRoot) const {
    int left = 0, top = 0, width = 0, height = 0;
    gtk_window_get_position(GTK_WINDOW(window_.get()), &left, &top);
    gtk_window_get_size(GTK_WINDOW(window_.get()), &width, &height);
    // Fractional root coordinates are truncated before the area test.
    return resizeBandAt(static_cast<int>(xRoot), static_cast<int>(yRoot), left, top, width, height);
}

void FramelessWindow::showBands(bool visible) {
    // A maximised window is not resized from its edges; the page gets them.
    for (GtkWidget *band : bands_)
        gtk_widget_set_visible(band, visible);
}

gboolean FramelessWindow::onBandPress(GtkWidget *, GdkEventButton *event, gpointer data) {
    auto *self = static_cast<FramelessWindow *>(data);
    GdkWindowEdge edge;
    // Only a single press starts a drag. Double and triple clicks, and points that map to no edge,
    // fall through unhandled.
    if (event->type != GDK_BUTTON_PRESS ||
        !edgeOf(self->bandAt(event->x_root, event->y_root), edge))
        return FALSE;
    gtk_window_begin_resize_drag(GTK_WINDOW(self->window_.get()), edge,
                                 static_cast<int>(event->button), static_cast<int>(event->x_root),
                                 static_cast<int>(event->y_root), event->time);
    return TRUE;
}

gboolean FramelessWindow::onBandMotion(GtkWidget *band, GdkEventMotion *event, gpointer data) {
    auto *self = static_cast<FramelessWindow *>(data);
    GdkWindow *window = gtk_widget_get_window(band);
    if (!window)
        return FALSE;
    GdkCursor *cursor = gdk_cursor_new_from_name(
        gdk_window_get_display(window), cursorOf(self->bandAt(event->x_root, event->y_root)));
    gdk_window_set_cursor(gtk_widget_get_window(band), cursor);
    // The cursor lookup can yield null for an unknown name; otherwise the window keeps its own
    // reference, so ours is dropped.
    if (cursor)
        g_object_unref(cursor);
    return FALSE;
}

gboolean FramelessWindow::onStateChanged(GtkWidget *, GdkEventWindowState *event, gpointer data) {
    auto *self = static_cast<FramelessWindow *>(data);
    // Both flags are read afresh from the new state bits, so leaving either state clears its flag.
    self->maximized_ = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
    self->minimized_ = event->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
    self->showBands(!self->maximized_);
    return FALSE;
}

} // namespace vorlane
