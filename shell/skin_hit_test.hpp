#pragma once
#include "shell/resize_bands.hpp"

namespace vorlane {

// The hit test of a skinned window: the window system's answer (inside the
// window, the client) stands unless the window is sizeable and the point
// lies in a resize band.
inline WindowArea skinnedHitTest(bool sizeable, int x, int y, int left, int top, int width,
                                 int height) {
    const bool inside = x >= left && x < left + width && y >= top && y < top + height;
    if (!inside)
        return WindowArea::Nowhere;
    return sizeable ? resizeBandAt(x, y, left, top, width, height) : WindowArea::Client;
}

} // namespace vorlane
