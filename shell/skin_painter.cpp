#include "shell/skin_painter.hpp"

#include "base/gobject_ptr.hpp"

#include <numbers>
#include <pango/pangocairo.h>

namespace vorlane {

namespace {

constexpr uint32_t kTextColour = 0xFFB4B4B4;
constexpr uint32_t kShadowColour = 0x3C000000;
constexpr uint32_t kHaloColour = 0x32000000;
constexpr const char *kFont = "Sans Bold 9";

void setColour(cairo_t *cr, uint32_t argb) {
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                          (argb & 0xFF) / 255.0, (argb >> 24) / 255.0);
}

void addStop(cairo_pattern_t *pattern, double offset, uint32_t argb) {
    cairo_pattern_add_color_stop_rgba(pattern, offset, ((argb >> 16) & 0xFF) / 255.0,
                                      ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                                      (argb >> 24) / 255.0);
}

void fillGradient(cairo_t *cr, const FloatRect &r, Gradient colours) {
    cairo_pattern_t *pattern = cairo_pattern_create_linear(0, r.y, 0, r.y + r.height);
    addStop(pattern, 0, colours.top);
    addStop(pattern, 1, colours.bottom);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
}

void drawImagePart(cairo_t *cr, cairo_surface_t *image, const ImagePart &part) {
    const PixelRect &d = part.destination, &s = part.source;
    cairo_save(cr);
    cairo_rectangle(cr, d.x, d.y, d.width, d.height);
    cairo_clip(cr);
    cairo_translate(cr, d.x, d.y);
    cairo_scale(cr, double(d.width) / s.width, double(d.height) / s.height);
    // The slice alone, so that stretching never blends in its neighbours;
    // at its edges it repeats its own pixels.
    CairoSurface slice(cairo_surface_create_for_rectangle(image, s.x, s.y, s.width, s.height));
    cairo_set_source_surface(cr, slice.get(), 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}

void drawImageAt(cairo_t *cr, cairo_surface_t *image, double x, double y, double w, double h) {
    const int iw = imageWidth(image), ih = imageHeight(image);
    if (iw <= 0 || ih <= 0 || w <= 0 || h <= 0)
        return;
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, w / iw, h / ih);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
    cairo_paint(cr);
    cairo_restore(cr);
}

void drawText(cairo_t *cr, const std::string &text, const FloatRect &box, bool centred) {
    const GObjectPtr<PangoLayout> owned(pango_cairo_create_layout(cr));
    PangoLayout *layout = owned.get();
    PangoFontDescription *font = pango_font_description_from_string(kFont);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, text.c_str(), -1);
    pango_layout_set_width(layout, static_cast<int>(box.width * PANGO_SCALE));
    pango_layout_set_alignment(layout, centred ? PANGO_ALIGN_CENTER : PANGO_ALIGN_LEFT);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    // Grey text with its dark shadow one pixel down and right.
    for (auto [offset, colour] : {std::pair{0.0, kShadowColour}, std::pair{-1.0, kTextColour}}) {
        cairo_save(cr);
        cairo_rectangle(cr, box.x + offset, box.y + offset, box.width, box.height);
        cairo_clip(cr);
        cairo_move_to(cr, box.x + offset, box.y + offset + (box.height - h) / 2);
        setColour(cr, colour);
        pango_cairo_show_layout(cr, layout);
        cairo_restore(cr);
    }
}

void roundRect(cairo_t *cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + r, y + r, r, std::numbers::pi, 1.5 * std::numbers::pi);
    cairo_arc(cr, x + w - r, y + r, r, 1.5 * std::numbers::pi, 2 * std::numbers::pi);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, 0.5 * std::numbers::pi);
    cairo_arc(cr, x + r, y + h - r, r, 0.5 * std::numbers::pi, std::numbers::pi);
    cairo_close_path(cr);
}

void paintImageControl(cairo_t *cr, const SkinControl &c, cairo_surface_t *image) {
    if (image) {
        const double w = imageWidth(image), h = imageHeight(image);
        drawImageAt(cr, image, c.x + (c.width - w) / 2, c.y + (c.height - h) / 2, w, h);
    }
    if (c.checked || c.pressed || c.hover) {
        const uint32_t colour = c.checked || c.pressed ? 0x32FFFFFF : 0x1E000000;
        fillGradient(cr, {double(c.x), double(c.y), double(c.width), double(c.height)},
                     {colour, colour});
    }
}

void paintCaptionButton(cairo_t *cr, const SkinControl &c, bool maximized) {
    const int32_t effective = c.id == kMaximize && maximized ? kRestore : c.id;
    if (Gradient colours; captionBackgroundColours(c.id, c.pressed, c.hover, colours))
        fillGradient(cr, captionBackground(c.id, c.x, c.y, c.width, c.height), colours);
    const auto glyph = captionGlyph(effective, c.x, c.y, c.width, c.height);
    if (glyph.empty())
        return;
    cairo_save(cr);
    cairo_new_path(cr);
    for (const FloatRect &r : glyph)
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // A soft dark halo: two faint strokes, one a little wider, under the
    // white glyph.
    setColour(cr, kHaloColour);
    cairo_set_line_width(cr, 2);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 3);
    cairo_stroke_preserve(cr);
    setColour(cr, 0xFFFFFFFF);
    cairo_fill(cr);
    cairo_restore(cr);
}

void paintModuleButton(cairo_t *cr, const SkinControl &c, cairo_surface_t *image) {
    if (c.checked || c.pressed || c.hover) {
        const bool strong = c.checked || c.pressed;
        const uint32_t outer = strong ? 0x14000000 : 0x0F000000;
        const uint32_t middle = strong ? 0x3C000000 : 0x28000000;
        const uint32_t fill = strong ? 0x46FFFFFF : 0x32FFFFFF;
        const uint32_t inner = strong ? 0x78FFFFFF : 0x5AFFFFFF;
        cairo_save(cr);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
        cairo_set_line_width(cr, 1);
        roundRect(cr, c.x, c.y, c.width - 2, c.height - 2, 5);
        setColour(cr, outer);
        cairo_stroke(cr);
        roundRect(cr, c.x + 1, c.y + 1, c.width - 4, c.height - 4, 5);
        setColour(cr, middle);
        cairo_stroke(cr);
        roundRect(cr, c.x + 2, c.y + 2, c.width - 6, c.height - 6, 5);
        setColour(cr, fill);
        cairo_fill_preserve(cr);
        setColour(cr, inner);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    if (image) {
        const int w = moduleIconSide(imageWidth(image)), h = moduleIconSide(imageHeight(image));
        drawImageAt(cr, image, c.x + (c.width - w) / 2.0, c.y + (c.height - h - 20) / 2.0, w, h);
    }
    if (!c.caption.empty())
        drawText(cr, c.caption,
                 {double(c.x + 1), double(c.y + c.height - 19), double(c.width - 1), 18}, true);
}

} // namespace

CairoSurface loadSkinImage(const std::string &path) {
    CairoSurface image(cairo_image_surface_create_from_png(path.c_str()));
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS)
        image.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0));
    return image;
}

int imageWidth(cairo_surface_t *image) {
    return image ? cairo_image_surface_get_width(image) : 0;
}

int imageHeight(cairo_surface_t *image) {
    return image ? cairo_image_surface_get_height(image) : 0;
}

void paintBackground(cairo_t *cr, const SkinBackground &background, int width, int height) {
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    setColour(cr, background.colour);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    if (background.image)
        for (const ImagePart &part :
             backgroundParts(width, height, imageWidth(background.image),
                             imageHeight(background.image), background.nine))
            drawImagePart(cr, background.image, part);
    // The outline's one-pixel line lies on the pixel centres of the edges.
    setColour(cr, background.outline);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, 0.5, 0.5, width - 1, height - 1);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void paintControl(cairo_t *cr, const SkinControl &control, cairo_surface_t *image, bool maximized) {
    switch (control.kind) {
    case ControlKind::Image:
    case ControlKind::ImageBottomKept:
    case ControlKind::ImageRightKept:
        paintImageControl(cr, control, image);
        break;
    case ControlKind::CaptionButton:
        paintCaptionButton(cr, control, maximized);
        break;
    case ControlKind::ModuleButton:
        paintModuleButton(cr, control, image);
        break;
    case ControlKind::Text:
        drawText(
            cr, control.caption,
            {double(control.x), double(control.y), double(control.width), double(control.height)},
            false);
        break;
    }
}

} // namespace vorlane
