// Draws the login window's background, bundle/bk.png:
//   make_login_skin OUTPUT.png
// A green caption band 41 pixels high over a plain grey body, the colours
// of the start page's caption and the main window's frame line. Wider and
// higher than the login window, so that the window shows its top-right part
// unscaled; larger windows stretch it around the slice (1000, 45, 10, 45).
#include <cairo.h>
#include <cstdio>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 640;
constexpr int kCaption = 41;

void rgb(cairo_t *cr, unsigned colour) {
    cairo_set_source_rgb(cr, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                         (colour & 0xFF) / 255.0);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t *cr = cairo_create(surface);
    rgb(cr, 0xB4B4B4);
    cairo_paint(cr);
    cairo_pattern_t *band = cairo_pattern_create_linear(0, 0, 0, kCaption);
    cairo_pattern_add_color_stop_rgb(band, 0, 0x36 / 255.0, 0x9e / 255.0, 0x66 / 255.0);
    cairo_pattern_add_color_stop_rgb(band, 1, 0x2f / 255.0, 0x8f / 255.0, 0x5b / 255.0);
    cairo_rectangle(cr, 0, 0, kWidth, kCaption);
    cairo_set_source(cr, band);
    cairo_fill(cr);
    cairo_pattern_destroy(band);
    // A darker line under the band.
    rgb(cr, 0x287A4E);
    cairo_rectangle(cr, 0, kCaption - 1, kWidth, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    const cairo_status_t status = cairo_surface_write_to_png(surface, argv[1]);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[1], cairo_status_to_string(status));
        return 1;
    }
    return 0;
}
