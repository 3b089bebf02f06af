#pragma once

namespace vorlane {

// Where a point lies in the frameless window, numbered as the window
// system's hit-test codes.
enum class WindowArea : int {
    Nowhere = 0,
    Client = 1,
    Left = 10,
    Right = 11,
    Top = 12,
    TopLeft = 13,
    TopRight = 14,
    Bottom = 15,
    BottomLeft = 16,
    BottomRight = 17,
};

// Which resize band a screen position falls in, for a window at (left, top)
// of the given size. Left and top bands are five pixels wide, right and
// bottom four; the first matching rule wins, so the top-right corner is
// WindowArea::Right. Inside the window and in no band: WindowArea::Client; outside:
// WindowArea::Nowhere.
WindowArea resizeBandAt(int x, int y, int left, int top, int width, int height);

} // namespace vorlane
