#include "resize_bands.hpp"

namespace vorlane {

HitCode resizeBandAt(int x, int y, int left, int top, int width, int height) {
    const bool nearRight = x >= left + width - 4;
    const bool nearLeft = x <= left + 4;
    const bool nearBottom = y >= top + height - 4;
    const bool nearTop = y <= top + 4;
    if (nearRight && nearBottom)
        return HTBOTTOMRIGHT;
    if (nearLeft && nearTop)
        return HTTOPLEFT;
    if (nearLeft && nearBottom)
        return HTBOTTOMLEFT;
    if (nearRight)
        return HTRIGHT;
    if (nearLeft)
        return HTLEFT;
    if (nearBottom)
        return HTBOTTOM;
    if (nearTop)
        return HTTOP;
    const bool inside = x >= left && x < left + width && y >= top && y < top + height;
    return inside ? HTCLIENT : HTNOWHERE;
}

} // namespace vorlane
