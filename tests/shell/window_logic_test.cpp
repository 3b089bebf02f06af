/*
 * Tests three pieces of window logic, each from a table of cases. resizeBandAt maps a screen point
 * to a WindowArea for a window given as left, top, width and height. LayoutThrottle decides from
 * millisecond stamps whether a resize should cause a layout. contextMenuRemovals turns one
 * unwanted-flag per menu item into the indexes to remove. Each failing row streams its inputs so
 * it can be found.
 */
#include "shell/context_menu_filter.hpp"
#include "shell/layout_throttle.hpp"
#include "shell/resize_bands.hpp"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

// The cases fix the band widths: left and top are 5 pixels (x 100..104, y 50..54), right and
// bottom are 4 (x 1071..1074, y 696..699). A corner needs both coordinates in its bands, except
// that the top-right corner resolves to Right. Points outside the rectangle, such as (50, 300) or
// (2000, 2000), still map to a band and are not rejected.
TEST(ResizeBands, FirstMatchingRuleWins) {
    // A window at (100, 50), 975 x 650: right edge pixel 1074, bottom 699.
    const struct {
        int x, y;
        WindowArea expected;
    } cases[] = {
        {100, 50, WindowArea::TopLeft},
        {104, 54, WindowArea::TopLeft},
        {105, 54, WindowArea::Top},
        {104, 55, WindowArea::Left},
        {105, 55, WindowArea::Client},
        {600, 300, WindowArea::Client},
        {1074, 699, WindowArea::BottomRight},
        {1071, 696, WindowArea::BottomRight},
        {1070, 699, WindowArea::Bottom},
        {1074, 695, WindowArea::Right},
        {1074, 50, WindowArea::Right},
        {1071, 54, WindowArea::Right}, // no top-right diagonal
        {100, 699, WindowArea::BottomLeft},
        {104, 696, WindowArea::BottomLeft},
        {104, 695, WindowArea::Left},
        {105, 696, WindowArea::Bottom},
        {600, 54, WindowArea::Top},
        {600, 55, WindowArea::Client},
        {600, 696, WindowArea::Bottom},
        {600, 695, WindowArea::Client},
        {1071, 300, WindowArea::Right},
        {1070, 300, WindowArea::Client},
        {50, 300, WindowArea::Left},
        {600, 800, WindowArea::Bottom},
        {2000, 2000, WindowArea::BottomRight},
    };
    for (const auto &c : cases)
        EXPECT_EQ(resizeBandAt(c.x, c.y, 100, 50, 975, 650), c.expected) << c.x << "," << c.y;
}

TEST(ResizeBands, WindowPartlyOffScreen) {
    // A window at (-300, -20), left of the screen's origin: negative
    // coordinates work the same way.
    const struct {
        int x, y;
        WindowArea expected;
    } cases[] = {
        {-300, -20, WindowArea::TopLeft},
        {-296, 100, WindowArea::Left},
        {-295, 100, WindowArea::Client},
        {674, 629, WindowArea::BottomRight},
    };
    // With left -300 and width 975 the right edge pixel is 674 and the bottom is -20 + 650 - 1 =
    // 629, so (674, 629) is the bottom-right corner. The left band ends at -296, 4 pixels in, just
    // as it ends at 104 for a window at 100.
    for (const auto &c : cases)
        EXPECT_EQ(resizeBandAt(c.x, c.y, -300, -20, 975, 650), c.expected) << c.x << "," << c.y;
}

// The stamps are uint32_t. With the second start, 0xFFFFFF00, both start + 500 and start + 501
// pass 2^32 and wrap to small values, so the throttle must still see 500 and 501 ms rather than a
// huge or negative span.
TEST(LayoutThrottle, OnceWithinHalfASecondAndSafeAcrossWrapAround) {
    for (uint32_t start : {1000u, 0xFFFFFF00u}) {
        LayoutThrottle throttle;
        throttle.laidOut(start);
        EXPECT_FALSE(throttle.resizeWantsLayout(start + 100)) << start;
        EXPECT_FALSE(throttle.resizeWantsLayout(start + 500)) << start;
        // 500 ms after the last layout is still inside the window; 501 is the first stamp that
        // asks for a layout, and laidOut then restarts the window from there.
        EXPECT_TRUE(throttle.resizeWantsLayout(start + 501)) << start;
        throttle.laidOut(start + 501);
        // Two resizes within 500 ms: the second waits for the end of the resize.
        EXPECT_FALSE(throttle.resizeWantsLayout(start + 700)) << start;
    }
}

// Removals use the items' original positions in descending order: the unwanted items, then the
// first item not flagged. For back, forward, stop and reload, with back and forward unwanted, the
// result is 2, 1, 0, which leaves only reload. With no items there are no removals; with every
// item unwanted, only their indexes come back.
TEST(ContextMenuFilter, UnwantedItemsThenTheFirstRemaining) {
    const struct {
        std::vector<bool> unwanted;
        std::vector<int> removals;
    } cases[] = {
        {{true, true, false, false}, {2, 1, 0}}, // back, forward, stop, reload
        {{false, true, false}, {1, 0}},          {{true, true}, {1, 0}}, {{}, {}}, {{false}, {0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(contextMenuRemovals(c.unwanted), c.removals);
}

} // namespace
} // namespace vorlane
