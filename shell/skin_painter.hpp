#pragma once
#include "shell/skin_controls.hpp"
#include "shell/skin_geometry.hpp"

#include <cairo.h>
#include <memory>
#include <string>

namespace vorlane {

struct CairoSurfaceDeleter {
    void operator()(cairo_surface_t *surface) const { cairo_surface_destroy(surface); }
};
using CairoSurface = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;

// A PNG file as an image surface; a missing or undecodable file gives an
// image of 0 x 0 that draws nothing.
CairoSurface loadSkinImage(const std::string &path);
int imageWidth(cairo_surface_t *image);
int imageHeight(cairo_surface_t *image);

struct SkinBackground {
    uint32_t colour = 0xFF333333;
    uint32_t outline = 0; // fully transparent: no outline shows
    cairo_surface_t *image = nullptr;
    PixelRect nine;
};

// The background of a client area: the colour, the image (whole or in nine
// slices) and the one-pixel outline.
void paintBackground(cairo_t *cr, const SkinBackground &background, int width, int height);

// One drawn control over the background; `maximized` gives a maximise
// button the restore glyph.
void paintControl(cairo_t *cr, const SkinControl &control, cairo_surface_t *image, bool maximized);

} // namespace vorlane
