/*
 * Sorts a point against a window rectangle by testing edge bands in a fixed order, corners first.
 */
#include "shell/resize_bands.hpp"

namespace vorlane {

WindowArea resizeBandAt(int x, int y, int left, int top, int width, int height) {
    // Bands are open-ended outward. For a window at left 0, width 100, any x from 96 upward counts
    // as near the right, and any x up to 4, negatives included, as near the left.
    const bool nearRight = x >= left + width - 4;
    const bool nearLeft = x <= left + 4;
    const bool nearBottom = y >= top + height - 4;
    const bool nearTop = y <= top + 4;
    if (nearRight && nearBottom)
        return WindowArea::BottomRight;
    if (nearLeft && nearTop)
        return WindowArea::TopLeft;
    if (nearLeft && nearBottom)
        return WindowArea::BottomLeft;
    if (nearRight)
        return WindowArea::Right;
    if (nearLeft)
        return WindowArea::Left;
    if (nearBottom)
        return WindowArea::Bottom;
    if (nearTop)
        return WindowArea::Top;
    const bool inside = x >= left && x < left + width && y >= top && y < top + height;
    return inside ? WindowArea::Client : WindowArea::Nowhere;
}

} // namespace vorlane
