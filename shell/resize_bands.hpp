#pragma once

namespace vorlane {

// Hit-test codes of the frameless window, numbered as the window system's.
enum HitCode : int {
    HTNOWHERE = 0,
    HTCLIENT = 1,
    HTLEFT = 10,
    HTRIGHT = 11,
    HTTOP = 12,
    HTTOPLEFT = 13,
    HTTOPRIGHT = 14,
    HTBOTTOM = 15,
    HTBOTTOMLEFT = 16,
    HTBOTTOMRIGHT = 17,
};

// Which resize band a screen position falls in, for a window at (left, top)
// of the given size. Left and top bands are five pixels wide, right and
// bottom four; the first matching rule wins, so the top-right corner is
// HTRIGHT. Inside the window and in no band: HTCLIENT; outside: HTNOWHERE.
HitCode resizeBandAt(int x, int y, int left, int top, int width, int height);

} // namespace vorlane
