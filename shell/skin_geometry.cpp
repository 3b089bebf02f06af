/*
 * Pure geometry for painting skinned windows: the pieces of a nine-part background image, the
 * rectangles that draw caption-button glyphs, and the background rectangle and colours of a
 * caption button in a given state.
 */
#include "shell/skin_geometry.hpp"

#include "shell/skin_controls.hpp"

namespace vorlane {

std::vector<ImagePart> backgroundParts(int32_t dw, int32_t dh, int32_t w, int32_t h,
                                       PixelRect nine) {
    if (w <= 0 || h <= 0 || dw <= 0 || dh <= 0)
        return {};
    // An image at least as large as the destination is drawn unscaled as one part, cut from its
    // top-right corner. Example: an 800 by 600 image on a 500 by 400 destination takes source x
    // 300.
    if (w >= dw && h >= dh)
        return {{{0, 0, dw, dh}, {w - dw, 0, dw, dh}}};
    const int32_t nx = nine.x, ny = nine.y, nw = nine.width, nh = nine.height;
    if (nw <= 0 || nh <= 0)
        return {};
    if (nx < 0 || ny < 0 || nx + nw > w || ny + nh > h)
        return {};
    // Example: a 100 by 80 image with centre {10, 10, 80, 60} has borders of 10. A 300 by 200
    // destination then gives a centre of 280 by 180, stretched from 80 by 60.
    const int32_t lw = nx, th = ny, rw = w - (nx + nw), bh = h - (ny + nh);
    const int32_t cw = dw - lw - rw, ch = dh - th - bh;
    const ImagePart all[9] = {
        {{0, 0, lw, th}, {0, 0, lw, th}},
        {{lw, 0, cw, th}, {nx, 0, nw, th}},
        {{dw - rw, 0, rw, th}, {nx + nw, 0, rw, th}},
        {{0, th, lw, ch}, {0, ny, lw, nh}},
        {{lw, th, cw, ch}, {nx, ny, nw, nh}},
        {{dw - rw, th, rw, ch}, {nx + nw, ny, rw, nh}},
        {{0, dh - bh, lw, bh}, {0, ny + nh, lw, bh}},
        {{lw, dh - bh, cw, bh}, {nx, ny + nh, nw, bh}},
        {{dw - rw, dh - bh, rw, bh}, {nx + nw, ny + nh, rw, bh}},
    };
    std::vector<ImagePart> parts;
    // Empty pieces are dropped, such as zero-width borders, or a centre made negative by a
    // destination smaller than its borders.
    for (const auto &part : all)
        if (part.destination.width > 0 && part.destination.height > 0 && part.source.width > 0 &&
            part.source.height > 0)
            parts.push_back(part);
    return parts;
}

std::vector<FloatRect> captionGlyph(int32_t e, int32_t x, int32_t y, int32_t width,
                                    int32_t height) {
    // Centres an 11 by 9 glyph, then steps one pixel left and up. Example: x 300 and width 30 give
    // 308.5, truncated to x0 308.
    const double ex = (width - 11) / 2.0 + x - 1;
    const double fy = (height - 9) / 2.0 + y - 1;
    const double x0 = static_cast<int32_t>(ex);
    const double y0 = static_cast<int32_t>(fy);
    switch (e) {
    case kMinimize:
        return {{x0, y0 + 7, 11, 2}};
    case kMaximize: {
        const double y1 = static_cast<int32_t>(fy + 1);
        return {{x0, y1, 11, 2}, {x0, y1 + 7, 11, 1}, {x0, y1, 1, 8}, {x0 + 10, y1, 1, 8}};
    }
    case kRestore: {
        const double u = ex - 1, v = fy + 1;
        return {{u + 2, v, 10, 1}, {u + 2, v, 1, 2}, {u + 11, v, 1, 6},    {u + 9, v + 6, 3, 1},
                {u, v + 2, 10, 2}, {u, v + 2, 1, 6}, {u + 9, v + 2, 1, 6}, {u, v + 7, 10, 1}};
    }
    case kClose: {
        std::vector<FloatRect> rects;
        // Two crossing diagonals, each made of nine 3-pixel dashes.
        for (int i = 0; i <= 8; ++i) {
            rects.push_back({x0 + i, y0 + i, 3, 1});
            rects.push_back({x0 + 8 - i, y0 + i, 3, 1});
        }
        return rects;
    }
    case kHelp:
        return {{x0, y0, 11, 2},       {x0, y0 + 8, 11, 1},    {x0, y0, 1, 9},
                {x0 + 10, y0, 1, 9},   {x0 + 5, y0 + 6, 1, 1}, {x0 + 4, y0 + 5, 3, 1},
                {x0 + 3, y0 + 4, 5, 1}};
    default:
        return {};
    }
}

FloatRect captionBackground(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height) {
    // The close button's background is inset by 1 only on the left; others lose 1 on the left and
    // 2 on the right.
    return {double(x + 1), double(y), double(width - (id == kClose ? 1 : 3)), double(height)};
}

bool captionBackgroundColours(int32_t id, bool pressed, bool hover, Gradient &out) {
    const bool close = id == kClose;
    // Pressed takes precedence over hover.
    if (pressed)
        out = {close ? 0xB4800000u : 0x5A000000u, 0};
    else if (hover)
        out = close ? Gradient{0xB4FF0000u, 0xB4FF0000u} : Gradient{0x3C7B7B7Bu, 0x3C7B7B7Bu};
    else
        return false;
    return true;
}

} // namespace vorlane
