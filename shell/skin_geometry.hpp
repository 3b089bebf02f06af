#pragma once
#include <cstdint>
#include <vector>

namespace vorlane {

// Rectangles as x, y, width, height.
struct PixelRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect &) const = default;
};
struct FloatRect {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const FloatRect &) const = default;
};

// Background colours are ARGB: alpha in the top byte, then red, green, blue.
// A colour value with red in its lowest byte (as the window system keeps
// colours); its top byte is ignored.
constexpr uint32_t argbFromColorValue(uint32_t value) {
    const uint32_t r = value & 0xFF, g = (value >> 8) & 0xFF, b = (value >> 16) & 0xFF;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}
constexpr uint32_t argbFromRgb(uint8_t r, uint8_t g, uint8_t b) {
    return 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}

struct ImagePart {
    PixelRect destination;
    PixelRect source;
    bool operator==(const ImagePart &) const = default;
};

// How the background image covers a client area of `client` size: an image
// at least that large in both directions shows its top-right part unscaled;
// a smaller one is drawn in nine slices around the centre slice `nine`
// (corners unscaled, edges stretched along one axis, the centre along both).
// Slices that come out empty (a client smaller than the margins) are left
// out, and a centre slice that does not lie inside the image draws nothing:
// drawing them would read outside the image or mirror it.
std::vector<ImagePart> backgroundParts(int32_t clientWidth, int32_t clientHeight,
                                       int32_t imageWidth, int32_t imageHeight, PixelRect nine);

// The white glyph of a caption button as rectangles, for the effective
// identifier (a maximise button of a maximised window shows restore), in a
// button at (x, y) of the given size. Empty for an unknown identifier.
std::vector<FloatRect> captionGlyph(int32_t effectiveId, int32_t x, int32_t y, int32_t width,
                                    int32_t height);
// The hover or press background of a caption button.
FloatRect captionBackground(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);

// A vertical gradient's two colours (ARGB).
struct Gradient {
    uint32_t top = 0, bottom = 0;
    bool operator==(const Gradient &) const = default;
};
// The caption button's background for its marks; none when unmarked.
bool captionBackgroundColours(int32_t id, bool pressed, bool hover, Gradient &out);

// Size a module button's icon is drawn at: each side at most 48.
inline int32_t moduleIconSide(int32_t side) {
    return side > 48 ? 48 : side;
}

} // namespace vorlane
