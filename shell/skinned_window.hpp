#pragma once
#include "base/glib_source.hpp"
#include "base/gobject_ptr.hpp"
#include "shell/skin_controls.hpp"
#include "shell/skin_painter.hpp"

#include <functional>
#include <gtk/gtk.h>
#include <string>
#include <vector>

namespace vorlane {

enum class BorderStyle { Single, Sizeable, SizeableToolWindow };

// A frameless top-level window that paints its own background (colour,
// image in nine slices, outline) and drawn controls (caption buttons, module
// buttons, labels, images) from two off-screen layers: the back layer holds
// the background, the cache layer the background with the controls; a paint
// is one copy of the cache. The user moves it by dragging any point outside
// a drawn control; a sizeable one is also resized from bands along its edges
// and maximised or restored by a double click. Child widgets are placed at
// client positions over the painted area.
// The control calls (colours, buttons, texts, module check, clicks) are the
// component's interface; the login window uses only part of it today.
class SkinnedWindow {
public:
    SkinnedWindow(BorderStyle style, CaptionIcons icons, int clientWidth, int clientHeight);
    ~SkinnedWindow();
    SkinnedWindow(const SkinnedWindow &) = delete;
    SkinnedWindow &operator=(const SkinnedWindow &) = delete;

    GtkWindow *window() const { return GTK_WINDOW(window_.get()); }
    // Places a child at a client position with a size.
    void put(GtkWidget *child, int x, int y, int width, int height);
    void place(GtkWidget *child, int x, int y, int width, int height);

    // The colour from a value with red in its lowest byte (top byte ignored).
    void setBkColor(uint32_t colorValue, bool redraw);
    void setBkColor(uint8_t r, uint8_t g, uint8_t b, bool redraw);
    // Background image (a PNG file) drawn in nine slices around the slice.
    void setBkImage(const std::string &path, int nineX, int nineY, int nineWidth, int nineHeight);
    void setOutlineColour(uint32_t argb) { background_.outline = argb; }
    // Builds the layers anew and repaints, when shown and not minimised.
    void reDrawWindow();

    int addModuleButton(int32_t id, const std::string &caption, const std::string &imagePath);
    int addButton(int32_t id, const std::string &imagePath, int x, int y, int w, int h,
                  ControlKind kind);
    int addText(const std::string &text, int32_t id, int x, int y, int w, int h);
    void setModuleCheck(int32_t id);

    // A click on a drawn control other than a caption command, queued.
    std::function<void(int32_t id, int32_t index)> onSkinClick;
    // The client size changed.
    std::function<void(int width, int height)> onResize;

    const SkinControls &controls() const { return controls_; }
    bool maximized() const { return maximized_; }

private:
    bool sizeable() const { return style_ != BorderStyle::Single; }
    void dropLayers();
    void buildLayers();
    void paintControls();
    void redrawControls(const std::vector<int32_t> &indices);
    void setImage(int index, const std::string &path);
    void noteWindowSize();
    void post(std::function<void()> task);
    void controlUp(int32_t id, int32_t index);
    bool press(const GdkEventButton &event);
    static gboolean onDraw(GtkWidget *, cairo_t *cr, gpointer self);
    static void onSizeAllocate(GtkWidget *, GdkRectangle *allocation, gpointer self);
    static gboolean onState(GtkWidget *, GdkEventWindowState *event, gpointer self);
    static gboolean onPress(GtkWidget *, GdkEventButton *event, gpointer self);
    static gboolean onRelease(GtkWidget *, GdkEventButton *event, gpointer self);
    static gboolean onMotion(GtkWidget *, GdkEventMotion *event, gpointer self);
    static gboolean onLeave(GtkWidget *, GdkEventCrossing *event, gpointer self);
    static gboolean runPosted(gpointer self);

    BorderStyle style_;
    GObjectPtr<GtkWidget> window_;
    GtkWidget *fixed_;
    SkinControls controls_;
    std::vector<CairoSurface> images_; // by control index; empty: none
    CairoSurface backgroundImage_;
    SkinBackground background_;
    CairoSurface back_, cache_;
    int width_ = 0, height_ = 0; // of the layers
    bool maximized_ = false, minimized_ = false;
    bool layersMaximized_ = false;
    std::vector<std::function<void()>> posted_;
    GSourceId postedSource_;
};

} // namespace vorlane
