// The skin's painting on off-screen Cairo surfaces: background colour, the
// nine slices, the close glyph with its halo, hover and press colours.
#include "shell/skin_painter.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace vorlane {
namespace {

struct Canvas {
    CairoSurface surface;
    cairo_t *cr;
    Canvas(int w, int h)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)),
          cr(cairo_create(surface.get())) {}
    ~Canvas() { cairo_destroy(cr); }
    uint32_t at(int x, int y) {
        cairo_surface_flush(surface.get());
        auto *row = cairo_image_surface_get_data(surface.get()) +
                    y * cairo_image_surface_get_stride(surface.get());
        return reinterpret_cast<uint32_t *>(row)[x];
    }
};

int red(uint32_t p) {
    return (p >> 16) & 0xFF;
}
int green(uint32_t p) {
    return (p >> 8) & 0xFF;
}
int blue(uint32_t p) {
    return p & 0xFF;
}

// An image of solid blocks, one colour per slice of a 10-pixel grid.
CairoSurface blocks(int columns, int rows, const std::vector<uint32_t> &colours) {
    CairoSurface image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, columns * 10, rows * 10));
    cairo_t *cr = cairo_create(image.get());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const uint32_t p = colours[static_cast<size_t>(r * columns + c)];
            cairo_set_source_rgb(cr, red(p) / 255.0, green(p) / 255.0, blue(p) / 255.0);
            cairo_rectangle(cr, c * 10, r * 10, 10, 10);
            cairo_fill(cr);
        }
    cairo_destroy(cr);
    return image;
}

SkinControl closeButton(bool hover, bool pressed) {
    SkinControls controls({}, 491, 452);
    controls.layOut(491, 452);
    SkinControl button = controls.at(0);
    button.hover = hover;
    button.pressed = pressed;
    return button;
}

TEST(SkinPainter, BackgroundColourAndInvisibleDefaultOutline) {
    Canvas canvas(60, 40);
    paintBackground(canvas.cr, {0xFF123456, 0, nullptr, {}}, 60, 40);
    for (auto [x, y] : {std::pair{0, 0}, {59, 39}, {30, 20}})
        EXPECT_EQ(canvas.at(x, y), 0xFF123456u) << x << "," << y;
    paintBackground(canvas.cr, {0xFF123456, 0xFFFF0000, nullptr, {}}, 60, 40);
    EXPECT_EQ(canvas.at(0, 20), 0xFFFF0000u);
    EXPECT_EQ(canvas.at(59, 20), 0xFFFF0000u);
    EXPECT_EQ(canvas.at(30, 39), 0xFFFF0000u);
    EXPECT_EQ(canvas.at(1, 20), 0xFF123456u);
}

TEST(SkinPainter, NineSlicesStretchEdgesAndCentre) {
    // Three by three blocks of 10 pixels; the centre block is the slice.
    const std::vector<uint32_t> colours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF,
                                           0xFF00FF, 0x800000, 0x008000, 0x000080};
    CairoSurface image = blocks(3, 3, colours);
    Canvas canvas(100, 60);
    paintBackground(canvas.cr, {0xFF333333, 0, image.get(), {10, 10, 10, 10}}, 100, 60);
    const struct {
        int x, y;
        uint32_t colour;
    } probes[] = {
        {5, 5, 0xFF0000},   {50, 5, 0x00FF00},  {95, 5, 0x0000FF},  // top row
        {5, 30, 0xFFFF00},  {50, 30, 0x00FFFF}, {95, 30, 0xFF00FF}, // middle row
        {5, 55, 0x800000},  {50, 55, 0x008000}, {95, 55, 0x000080}, // bottom row
        {12, 12, 0x00FFFF}, {87, 47, 0x00FFFF}, // the centre reaches the corners' edges
    };
    for (const auto &p : probes)
        EXPECT_EQ(canvas.at(p.x, p.y), 0xFF000000u | p.colour) << p.x << "," << p.y;
}

TEST(SkinPainter, LargeImageShowsItsTopRightPartUnscaled) {
    // 4 x 2 blocks, 40 x 20 pixels, on a 20 x 10 client: the two top-right blocks.
    CairoSurface image = blocks(
        4, 2, {0x111111, 0x222222, 0x333333, 0x444444, 0x555555, 0x666666, 0x777777, 0x888888});
    Canvas canvas(20, 10);
    paintBackground(canvas.cr, {0xFF000000, 0, image.get(), {1000, 45, 10, 45}}, 20, 10);
    EXPECT_EQ(canvas.at(0, 0), 0xFF333333u);
    EXPECT_EQ(canvas.at(19, 9), 0xFF444444u);
}

TEST(SkinPainter, UnreadableImageDrawsNothing) {
    CairoSurface image = loadSkinImage("/nonexistent/bk.png");
    EXPECT_EQ(imageWidth(image.get()), 0);
    Canvas canvas(30, 30);
    paintBackground(canvas.cr, {0xFF00FF00, 0, image.get(), {1, 1, 1, 1}}, 30, 30);
    EXPECT_EQ(canvas.at(15, 15), 0xFF00FF00u);
}

TEST(SkinPainter, CloseGlyphIsWhiteWithADarkHalo) {
    Canvas canvas(491, 60);
    paintBackground(canvas.cr, {0xFF333333, 0, nullptr, {}}, 491, 60);
    paintControl(canvas.cr, closeButton(false, false), nullptr, false);
    // The glyph's box starts at (463, 6): the arms' first row and the crossing.
    for (auto [x, y] : {std::pair{464, 6}, {472, 6}, {468, 10}, {464, 14}})
        EXPECT_EQ(canvas.at(x, y), 0xFFFFFFFFu) << x << "," << y;
    // Just above the arms and just beside the crossing: darker than the ground.
    for (auto [x, y] : {std::pair{464, 5}, {472, 5}, {466, 10}}) {
        const uint32_t p = canvas.at(x, y);
        EXPECT_LT(red(p), 0x33) << x << "," << y;
        EXPECT_EQ(red(p), blue(p));
    }
    // Inside the button, away from the glyph, and outside it: the ground.
    EXPECT_EQ(canvas.at(453, 18), 0xFF333333u);
    EXPECT_EQ(canvas.at(440, 10), 0xFF333333u);
}

TEST(SkinPainter, HoverAndPressColoursOfTheCloseButton) {
    Canvas canvas(491, 60);
    paintBackground(canvas.cr, {0xFF333333, 0, nullptr, {}}, 491, 60);
    paintControl(canvas.cr, closeButton(true, false), nullptr, false);
    // 0xB4FF0000 over 0x333333: red 180 + 15, green and blue 15.
    const uint32_t hover = canvas.at(453, 18);
    EXPECT_NEAR(red(hover), 195, 2);
    EXPECT_NEAR(green(hover), 15, 2);
    EXPECT_EQ(canvas.at(450, 18), 0xFF333333u); // the background starts at x + 1

    paintBackground(canvas.cr, {0xFF333333, 0, nullptr, {}}, 491, 60);
    paintControl(canvas.cr, closeButton(true, true), nullptr, false);
    // Pressed: dark red at the top fading to nothing at the bottom.
    const uint32_t top = canvas.at(453, 2), bottom = canvas.at(453, 20);
    EXPECT_NEAR(red(top), 0x80 * 180 / 255 + 15, 4);
    EXPECT_GT(red(top), red(bottom));
    EXPECT_NEAR(red(bottom), 0x33, 6);
}

TEST(SkinPainter, MaximiseButtonShowsRestoreWhenMaximised) {
    SkinControls controls({false, true, true}, 491, 452);
    controls.layOut(491, 452);
    const SkinControl maximise = controls.at(1);
    Canvas a(491, 30), b(491, 30);
    for (Canvas *c : {&a, &b})
        paintBackground(c->cr, {0xFF333333, 0, nullptr, {}}, 491, 30);
    paintControl(a.cr, maximise, nullptr, false);
    paintControl(b.cr, maximise, nullptr, true);
    // The maximise glyph's bottom line at y 14 spans x 428..438; restore's
    // front window ends at x 437.5.
    EXPECT_EQ(a.at(438, 14), 0xFFFFFFFFu);
    EXPECT_NE(b.at(438, 14), 0xFFFFFFFFu);
}

} // namespace
} // namespace vorlane
