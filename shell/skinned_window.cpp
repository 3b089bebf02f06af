#include "shell/skinned_window.hpp"

#include "shell/window_edges.hpp"

#include "shell/layout_throttle.hpp"
#include "shell/press_memory.hpp"
#include "shell/skin_hit_test.hpp"

namespace vorlane {

namespace {

uint32_t doubleClickTime() {
    int ms = 400;
    g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &ms, nullptr);
    return ms > 0 ? static_cast<uint32_t>(ms) : 400u;
}

} // namespace

SkinnedWindow::SkinnedWindow(BorderStyle style, CaptionIcons icons, int clientWidth,
                             int clientHeight)
    : style_(style), window_(GTK_WIDGET(g_object_ref_sink(gtk_window_new(GTK_WINDOW_TOPLEVEL)))),
      fixed_(gtk_fixed_new()), controls_(icons, clientWidth, clientHeight) {
    images_.resize(static_cast<size_t>(controls_.count()));
    GtkWindow *w = window();
    gtk_window_set_decorated(w, FALSE);
    gtk_window_set_resizable(w, sizeable());
    gtk_window_set_default_size(w, clientWidth, clientHeight);
    if (!sizeable())
        gtk_widget_set_size_request(window_.get(), clientWidth, clientHeight);
    gtk_widget_set_app_paintable(window_.get(), TRUE);
    gtk_widget_add_events(window_.get(), GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                             GDK_POINTER_MOTION_MASK | GDK_LEAVE_NOTIFY_MASK);
    gtk_container_add(GTK_CONTAINER(window_.get()), fixed_);
    gtk_widget_show(fixed_);
    g_signal_connect(window_.get(), "draw", G_CALLBACK(&SkinnedWindow::onDraw), this);
    g_signal_connect(window_.get(), "size-allocate", G_CALLBACK(&SkinnedWindow::onSizeAllocate),
                     this);
    g_signal_connect(window_.get(), "window-state-event", G_CALLBACK(&SkinnedWindow::onState),
                     this);
    g_signal_connect(window_.get(), "button-press-event", G_CALLBACK(&SkinnedWindow::onPress),
                     this);
    g_signal_connect(window_.get(), "button-release-event", G_CALLBACK(&SkinnedWindow::onRelease),
                     this);
    g_signal_connect(window_.get(), "motion-notify-event", G_CALLBACK(&SkinnedWindow::onMotion),
                     this);
    g_signal_connect(window_.get(), "leave-notify-event", G_CALLBACK(&SkinnedWindow::onLeave),
                     this);
}

SkinnedWindow::~SkinnedWindow() {
    g_signal_handlers_disconnect_by_data(window_.get(), this);
    gtk_widget_destroy(window_.get());
}

void SkinnedWindow::put(GtkWidget *child, int x, int y, int width, int height) {
    gtk_fixed_put(GTK_FIXED(fixed_), child, x, y);
    gtk_widget_set_size_request(child, std::max(width, 1), std::max(height, 1));
}

void SkinnedWindow::place(GtkWidget *child, int x, int y, int width, int height) {
    gtk_fixed_move(GTK_FIXED(fixed_), child, x, y);
    gtk_widget_set_size_request(child, std::max(width, 1), std::max(height, 1));
}

void SkinnedWindow::setBkColor(uint32_t colorValue, bool redraw) {
    background_.colour = argbFromColorValue(colorValue);
    if (redraw)
        reDrawWindow();
}

void SkinnedWindow::setBkColor(uint8_t r, uint8_t g, uint8_t b, bool redraw) {
    background_.colour = argbFromRgb(r, g, b);
    if (redraw)
        reDrawWindow();
}

void SkinnedWindow::setBkImage(const std::string &path, int nineX, int nineY, int nineWidth,
                               int nineHeight) {
    background_.nine = {nineX, nineY, nineWidth, nineHeight};
    backgroundImage_ = loadSkinImage(path);
    background_.image = backgroundImage_.get();
    reDrawWindow();
}

void SkinnedWindow::reDrawWindow() {
    if (!gtk_widget_get_visible(window_.get()) || minimized_)
        return;
    buildLayers();
    gtk_widget_queue_draw(window_.get());
}

void SkinnedWindow::dropLayers() {
    back_.reset();
    cache_.reset();
}

void SkinnedWindow::buildLayers() {
    dropLayers();
    layersMaximized_ = maximized_;
    width_ = gtk_widget_get_allocated_width(window_.get());
    height_ = gtk_widget_get_allocated_height(window_.get());
    back_.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_));
    cache_.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_));
    cairo_t *cr = cairo_create(back_.get());
    paintBackground(cr, background_, width_, height_);
    cairo_destroy(cr);
    paintControls();
}

void SkinnedWindow::paintControls() {
    cairo_t *cr = cairo_create(cache_.get());
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, back_.get(), 0, 0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    controls_.layOut(width_, height_);
    for (int32_t i = 0; i < controls_.count(); ++i)
        paintControl(cr, controls_.at(i), images_[static_cast<size_t>(i)].get(), layersMaximized_);
    cairo_destroy(cr);
}

void SkinnedWindow::redrawControls(const std::vector<int32_t> &indices) {
    // Only the controls concerned: the back layer under each, the control,
    // and that rectangle of the window.
    if (!cache_)
        return;
    cairo_t *cr = cairo_create(cache_.get());
    for (int32_t index : indices) {
        const SkinControl &c = controls_.at(index);
        cairo_save(cr);
        cairo_rectangle(cr, c.x, c.y, c.width, c.height);
        cairo_clip(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, back_.get(), 0, 0);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        paintControl(cr, c, images_[static_cast<size_t>(index)].get(), layersMaximized_);
        cairo_restore(cr);
        gtk_widget_queue_draw_area(window_.get(), c.x, c.y, c.width, c.height);
    }
    cairo_destroy(cr);
}

void SkinnedWindow::setImage(int index, const std::string &path) {
    images_.resize(static_cast<size_t>(controls_.count()));
    if (controls_.valid(index))
        images_[static_cast<size_t>(index)] = loadSkinImage(path);
}

void SkinnedWindow::noteWindowSize() {
    // Kept distances are taken from the window's size when a control is added.
    int width = 0, height = 0;
    gtk_window_get_size(window(), &width, &height);
    controls_.setWindowSize(width, height);
}

int SkinnedWindow::addModuleButton(int32_t id, const std::string &caption,
                                   const std::string &imagePath) {
    noteWindowSize();
    const int index = controls_.addModuleButton(id, caption);
    setImage(index, imagePath);
    return index;
}

int SkinnedWindow::addButton(int32_t id, const std::string &imagePath, int x, int y, int w, int h,
                             ControlKind kind) {
    noteWindowSize();
    const int index = controls_.add(kind, id, x, y, w, h);
    setImage(index, imagePath);
    return index;
}

int SkinnedWindow::addText(const std::string &text, int32_t id, int x, int y, int w, int h) {
    noteWindowSize();
    const int index = controls_.addText(text, id, x, y, w, h);
    images_.resize(static_cast<size_t>(controls_.count()));
    return index;
}

void SkinnedWindow::setModuleCheck(int32_t id) {
    redrawControls(controls_.setModuleCheck(id));
}

void SkinnedWindow::post(std::function<void()> task) {
    posted_.push_back(std::move(task));
    if (!postedSource_)
        postedSource_.reset(g_idle_add(&SkinnedWindow::runPosted, this));
}

gboolean SkinnedWindow::runPosted(gpointer data) {
    auto *self = static_cast<SkinnedWindow *>(data);
    self->postedSource_.release();
    auto tasks = std::move(self->posted_);
    self->posted_.clear();
    for (auto &task : tasks)
        task();
    return G_SOURCE_REMOVE;
}

void SkinnedWindow::controlUp(int32_t id, int32_t index) {
    const ControlAction action = controls_.actionFor(id, index, maximized_);
    switch (action.kind) {
    case ControlAction::Minimize:
        gtk_window_iconify(window());
        break;
    case ControlAction::Maximize:
        gtk_window_maximize(window());
        break;
    case ControlAction::Restore:
        gtk_window_unmaximize(window());
        break;
    case ControlAction::Close:
        gtk_window_close(window());
        break;
    case ControlAction::Report:
        post([this, action] {
            if (onSkinClick)
                onSkinClick(action.id, action.index);
        });
        break;
    case ControlAction::None:
        break;
    }
}

bool SkinnedWindow::press(const GdkEventButton &event) {
    const int x = static_cast<int>(event.x), y = static_cast<int>(event.y);
    if (sizeable() && !maximized_) {
        int left = 0, top = 0;
        gtk_window_get_position(window(), &left, &top);
        GdkWindowEdge edge;
        if (edgeOf(skinnedHitTest(true, static_cast<int>(event.x_root),
                                  static_cast<int>(event.y_root), left, top,
                                  gtk_widget_get_allocated_width(window_.get()),
                                  gtk_widget_get_allocated_height(window_.get())),
                   edge)) {
            gtk_window_begin_resize_drag(window(), edge, static_cast<int>(event.button),
                                         static_cast<int>(event.x_root),
                                         static_cast<int>(event.y_root), event.time);
            return true;
        }
    }
    if (notePress(sharedLastPress(), sizeable(), tickCount(), x, y, doubleClickTime()))
        post([this] {
            if (maximized_)
                gtk_window_unmaximize(window());
            else
                gtk_window_maximize(window());
        });
    const int32_t index = controls_.controlAt(x, y);
    redrawControls(controls_.setPressed(index));
    if (index < 0)
        gtk_window_begin_move_drag(window(), static_cast<int>(event.button),
                                   static_cast<int>(event.x_root), static_cast<int>(event.y_root),
                                   event.time);
    return true;
}

gboolean SkinnedWindow::onDraw(GtkWidget *, cairo_t *cr, gpointer data) {
    auto *self = static_cast<SkinnedWindow *>(data);
    if (!self->cache_)
        self->buildLayers();
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, self->cache_.get(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    return FALSE; // the children paint themselves on top
}

void SkinnedWindow::onSizeAllocate(GtkWidget *, GdkRectangle *allocation, gpointer data) {
    auto *self = static_cast<SkinnedWindow *>(data);
    if (allocation->width == self->width_ && allocation->height == self->height_)
        return;
    self->dropLayers();
    self->width_ = allocation->width;
    self->height_ = allocation->height;
    if (self->onResize)
        self->onResize(allocation->width, allocation->height);
}

gboolean SkinnedWindow::onState(GtkWidget *, GdkEventWindowState *event, gpointer data) {
    auto *self = static_cast<SkinnedWindow *>(data);
    self->maximized_ = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
    self->minimized_ = event->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
    return FALSE;
}

gboolean SkinnedWindow::onPress(GtkWidget *widget, GdkEventButton *event, gpointer data) {
    // Presses on our own surface only, not those a child passed up.
    if (event->type != GDK_BUTTON_PRESS || event->button != 1 ||
        event->window != gtk_widget_get_window(widget))
        return FALSE;
    return static_cast<SkinnedWindow *>(data)->press(*event);
}

gboolean SkinnedWindow::onRelease(GtkWidget *widget, GdkEventButton *event, gpointer data) {
    auto *self = static_cast<SkinnedWindow *>(data);
    if (event->button != 1 || event->window != gtk_widget_get_window(widget))
        return FALSE;
    auto released = self->controls_.release(static_cast<int>(event->x), static_cast<int>(event->y));
    self->redrawControls(released.repaint);
    if (released.up) {
        const auto [id, index] = *released.up;
        self->post([self, id, index] { self->controlUp(id, index); });
    }
    return TRUE;
}

gboolean SkinnedWindow::onMotion(GtkWidget *widget, GdkEventMotion *event, gpointer data) {
    auto *self = static_cast<SkinnedWindow *>(data);
    if (event->window != gtk_widget_get_window(widget))
        return FALSE;
    self->redrawControls(self->controls_.setHover(
        self->controls_.controlAt(static_cast<int>(event->x), static_cast<int>(event->y))));
    return FALSE;
}

gboolean SkinnedWindow::onLeave(GtkWidget *, GdkEventCrossing *, gpointer data) {
    auto *self = static_cast<SkinnedWindow *>(data);
    self->redrawControls(self->controls_.setPressed(-1));
    self->redrawControls(self->controls_.setHover(-1));
    return FALSE;
}

} // namespace vorlane
