// The skinned window's rules without a display: caption-button placement,
// kept distances, marks, clicks, slices, colours, bands and double clicks.
#include "shell/press_memory.hpp"
#include "shell/skin_controls.hpp"
#include "shell/skin_geometry.hpp"
#include "shell/skin_hit_test.hpp"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

std::vector<std::pair<int32_t, int32_t>> captionPlaces(const SkinControls &controls) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int32_t i = 0; i < controls.captionCount(); ++i)
        out.emplace_back(controls.at(i).id, controls.at(i).x);
    return out;
}

TEST(SkinControls, CaptionButtonsStandFromTheRightEdge) {
    const struct {
        CaptionIcons icons;
        int32_t width;
        std::vector<std::pair<int32_t, int32_t>> places; // id, x in order added
    } cases[] = {
        {{true, true, true},
         491,
         {{kHelp, 360}, {kMinimize, 390}, {kMaximize, 420}, {kClose, 450}}},
        {{false, false, false}, 491, {{kClose, 450}}}, // the login window: close alone
        {{false, true, false}, 300, {{kMinimize, 229}, {kClose, 259}}},
        {{false, true, true}, 975, {{kMinimize, 874}, {kMaximize, 904}, {kClose, 934}}},
    };
    for (const auto &c : cases) {
        SkinControls controls(c.icons, c.width, 400);
        controls.layOut(c.width, 400);
        EXPECT_EQ(captionPlaces(controls), c.places) << c.width;
        for (int32_t i = 0; i < controls.captionCount(); ++i) {
            EXPECT_EQ(controls.at(i).y, 2);
            EXPECT_EQ(controls.at(i).height, 19);
        }
    }
    SkinControls login({}, 491, 452);
    login.layOut(491, 452);
    EXPECT_EQ(login.at(0).rect, (ControlRect{450, 2, 489, 21}));
}

TEST(SkinControls, KeptDistancesFollowTheClientSize) {
    SkinControls controls({}, 500, 400);
    const int32_t right = controls.add(ControlKind::ImageRightKept, 7, 100, 30, 20, 10);
    // Kept edges: the distance the left (top) edge had when added, less the size.
    const int32_t bottom = controls.add(ControlKind::ImageBottomKept, 8, 40, 350, 10, 20);
    const int32_t fixed = controls.add(ControlKind::Image, 9, 60, 60, 10, 10);
    const struct {
        int32_t width, height, rightX, bottomY;
    } cases[] = {
        {600, 400, 180, 330}, {500, 400, 80, 330}, {500, 500, 80, 430}, {450, 380, 30, 310}};
    for (const auto &c : cases) {
        controls.layOut(c.width, c.height);
        EXPECT_EQ(controls.at(right).x, c.rightX) << c.width;
        EXPECT_EQ(controls.at(right).y, 30);
        EXPECT_EQ(controls.at(bottom).y, c.bottomY) << c.height;
        EXPECT_EQ(controls.at(bottom).x, 40);
        EXPECT_EQ(controls.at(fixed).x, 60);
    }
}

TEST(SkinControls, ModuleButtonsInARowAndTheirCheck) {
    SkinControls controls({}, 600, 400);
    const int32_t a = controls.addModuleButton(1, "推广");
    const int32_t b = controls.addModuleButton(2, "报表");
    const int32_t c = controls.addModuleButton(1, "again");
    EXPECT_EQ(controls.at(a).x, 7);
    EXPECT_EQ(controls.at(b).x, 84);
    EXPECT_EQ(controls.at(c).x, 161);
    EXPECT_EQ(controls.at(b).rect, (ControlRect{84, 24, 156, 100}));
    EXPECT_EQ(controls.setModuleCheck(1), (std::vector<int32_t>{a, c}));
    EXPECT_EQ(controls.setModuleCheck(2), (std::vector<int32_t>{a, b, c}));
    EXPECT_TRUE(controls.at(b).checked);
    controls.setModuleCheck(99);
    for (int32_t i : {a, b, c})
        EXPECT_FALSE(controls.at(i).checked);
}

TEST(SkinControls, MarksMoveAndRepaintOnlyTheControlsConcerned) {
    SkinControls controls({}, 491, 452);
    controls.layOut(491, 452);
    const int32_t label = controls.addText("帐号", 5, 10, 50, 40, 20);
    EXPECT_EQ(controls.controlAt(450, 2), 0);
    EXPECT_EQ(controls.controlAt(488, 20), 0);
    EXPECT_EQ(controls.controlAt(489, 20), -1);   // right and bottom exclusive
    EXPECT_EQ(controls.controlAt(20, 60), label); // labels are hit-tested too
    EXPECT_EQ(controls.setHover(0), (std::vector<int32_t>{0}));
    EXPECT_TRUE(controls.setHover(0).empty());
    EXPECT_EQ(controls.setHover(label), (std::vector<int32_t>{0, label}));
    EXPECT_FALSE(controls.at(0).hover);
    EXPECT_EQ(controls.setHover(-1), (std::vector<int32_t>{label}));
    EXPECT_EQ(controls.setHover(42), (std::vector<int32_t>{})); // out of range: cleared only
    EXPECT_EQ(controls.hoverIndex(), 42);
    EXPECT_TRUE(controls.setHover(-1).empty());
}

TEST(SkinControls, ReleaseReportsTheControlUnderThePointer) {
    SkinControls controls({true, true, true}, 491, 452);
    controls.layOut(491, 452);
    const int32_t image = controls.add(ControlKind::Image, 77, 10, 100, 30, 30);
    controls.setPressed(image);
    // Pressed on the image, released over the close button: close is reported.
    auto released = controls.release(455, 10);
    EXPECT_EQ(released.repaint, (std::vector<int32_t>{image}));
    ASSERT_TRUE(released.up);
    EXPECT_EQ(*released.up, std::pair(int32_t(kClose), 3));
    EXPECT_FALSE(controls.release(200, 300).up); // empty area: nothing
    EXPECT_EQ(controls.pressedIndex(), -1);

    const struct {
        int32_t id, index;
        bool maximized;
        ControlAction expected;
    } cases[] = {
        {kClose, 3, false, {ControlAction::Close, kClose, 3}},
        {kMaximize, 2, false, {ControlAction::Maximize, kMaximize, 2}},
        {kMaximize, 2, true, {ControlAction::Restore, kMaximize, 2}},
        {kMinimize, 1, true, {ControlAction::Minimize, kMinimize, 1}},
        {kHelp, 0, false, {ControlAction::Report, kHelp, 0}},
        {77, image, false, {ControlAction::Report, 77, image}},
        {kClose, 99, false, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(controls.actionFor(c.id, c.index, c.maximized), c.expected) << c.id;
    // A caption button added later is clicked like one but not placed.
    const int32_t extra = controls.add(ControlKind::CaptionButton, kClose, 5, 5, 30, 19);
    controls.layOut(600, 452);
    EXPECT_EQ(controls.at(extra).x, 5);
    EXPECT_EQ(controls.actionFor(kClose, extra, false).kind, ControlAction::Close);
}

TEST(SkinGeometry, BackgroundColourValues) {
    EXPECT_EQ(argbFromColorValue(0x000000FF), 0xFFFF0000u);
    EXPECT_EQ(argbFromColorValue(0x00563412), 0xFF123456u);
    EXPECT_EQ(argbFromColorValue(0x8000000F), 0xFF0F0000u); // a system colour: low bytes only
    EXPECT_EQ(argbFromRgb(18, 52, 86), 0xFF123456u);
    EXPECT_EQ(argbFromRgb(0, 0, 0), 0xFF000000u);
}

TEST(SkinGeometry, NineSlicesAroundTheCentre) {
    // A 100 x 80 image, centre slice (30, 20, 40, 30): margins 30, 20, 30, 30.
    const auto parts = backgroundParts(300, 200, 100, 80, {30, 20, 40, 30});
    const std::vector<ImagePart> expected = {
        {{0, 0, 30, 20}, {0, 0, 30, 20}},       {{30, 0, 240, 20}, {30, 0, 40, 20}},
        {{270, 0, 30, 20}, {70, 0, 30, 20}},    {{0, 20, 30, 150}, {0, 20, 30, 30}},
        {{30, 20, 240, 150}, {30, 20, 40, 30}}, {{270, 20, 30, 150}, {70, 20, 30, 30}},
        {{0, 170, 30, 30}, {0, 50, 30, 30}},    {{30, 170, 240, 30}, {30, 50, 40, 30}},
        {{270, 170, 30, 30}, {70, 50, 30, 30}},
    };
    EXPECT_EQ(parts, expected);
}

TEST(SkinGeometry, WholeImageOrNothing) {
    // As large as the client: unscaled at the origin; larger: its top-right part.
    EXPECT_EQ(backgroundParts(491, 452, 491, 452, {}),
              (std::vector<ImagePart>{{{0, 0, 491, 452}, {0, 0, 491, 452}}}));
    EXPECT_EQ(backgroundParts(491, 452, 1024, 600, {1000, 45, 10, 45}),
              (std::vector<ImagePart>{{{0, 0, 491, 452}, {533, 0, 491, 452}}}));
    // Wider but lower: nine slices with a slice, nothing without one.
    EXPECT_EQ(backgroundParts(300, 200, 400, 100, {10, 10, 380, 80}).size(), 9u);
    EXPECT_TRUE(backgroundParts(300, 200, 400, 100, {}).empty());
    EXPECT_TRUE(backgroundParts(300, 200, 0, 0, {1, 1, 1, 1}).empty()); // unreadable image
    EXPECT_TRUE(backgroundParts(0, 0, 100, 100, {1, 1, 1, 1}).empty()); // no client area
}

TEST(SkinGeometry, SlicesThatWouldReadOutsideTheImageAreLeftOut) {
    // The slice lies beyond the image (a 50-pixel image, slice at x 1000).
    EXPECT_TRUE(backgroundParts(491, 452, 50, 50, {1000, 45, 10, 45}).empty());
    // A client narrower than both side margins: the centre column is empty
    // (negative), so only the slices of the side columns remain.
    const auto parts = backgroundParts(50, 300, 100, 80, {30, 20, 40, 30});
    ASSERT_EQ(parts.size(), 6u);
    for (const auto &part : parts) {
        EXPECT_GT(part.destination.width, 0);
        EXPECT_GT(part.destination.height, 0);
    }
    EXPECT_EQ(parts[1].destination, (PixelRect{20, 0, 30, 20})); // top right at DW - RW
}

TEST(SkinGeometry, CaptionGlyphRectangles) {
    // Close button at (450, 2), 39 x 19: box origin (463, 6).
    const auto close = captionGlyph(kClose, 450, 2, 39, 19);
    ASSERT_EQ(close.size(), 18u);
    EXPECT_EQ(close[0], (FloatRect{463, 6, 3, 1}));
    EXPECT_EQ(close[1], (FloatRect{471, 6, 3, 1}));
    EXPECT_EQ(close[17], (FloatRect{463, 14, 3, 1}));
    // Minimise at (390, 2), 30 x 19: ex = 398.5, fy = 6.
    EXPECT_EQ(captionGlyph(kMinimize, 390, 2, 30, 19), (std::vector<FloatRect>{{398, 13, 11, 2}}));
    EXPECT_EQ(captionGlyph(kMaximize, 420, 2, 30, 19),
              (std::vector<FloatRect>{
                  {428, 7, 11, 2}, {428, 14, 11, 1}, {428, 7, 1, 8}, {438, 7, 1, 8}}));
    const auto restore = captionGlyph(kRestore, 420, 2, 30, 19);
    ASSERT_EQ(restore.size(), 8u);
    EXPECT_EQ(restore[0], (FloatRect{429.5, 7, 10, 1})); // u = 427.5, v = 7: not truncated
    EXPECT_EQ(restore[7], (FloatRect{427.5, 14, 10, 1}));
    EXPECT_EQ(captionGlyph(kHelp, 360, 2, 30, 19).size(), 7u);
    EXPECT_TRUE(captionGlyph(12, 0, 0, 30, 19).empty());
    EXPECT_EQ(captionBackground(kClose, 450, 2, 39, 19), (FloatRect{451, 2, 38, 19}));
    EXPECT_EQ(captionBackground(kMinimize, 390, 2, 30, 19), (FloatRect{391, 2, 27, 19}));
}

TEST(SkinGeometry, CaptionButtonColoursByMark) {
    Gradient g;
    EXPECT_FALSE(captionBackgroundColours(kClose, false, false, g));
    ASSERT_TRUE(captionBackgroundColours(kClose, true, true, g));
    EXPECT_EQ(g, (Gradient{0xB4800000, 0}));
    ASSERT_TRUE(captionBackgroundColours(kClose, false, true, g));
    EXPECT_EQ(g, (Gradient{0xB4FF0000, 0xB4FF0000}));
    ASSERT_TRUE(captionBackgroundColours(kMinimize, true, false, g));
    EXPECT_EQ(g, (Gradient{0x5A000000, 0}));
    ASSERT_TRUE(captionBackgroundColours(kHelp, false, true, g));
    EXPECT_EQ(g, (Gradient{0x3C7B7B7B, 0x3C7B7B7B}));
}

TEST(SkinHitTest, BandsOnlyForSizeableWindows) {
    // A window at (100, 50), 491 x 452: right edge pixel 590, bottom 501.
    const struct {
        int x, y;
        WindowArea sizeable;
    } cases[] = {
        {104, 300, WindowArea::Left},   {105, 300, WindowArea::Client},
        {587, 300, WindowArea::Right},  {586, 300, WindowArea::Client},
        {590, 50, WindowArea::Right},   {590, 501, WindowArea::BottomRight},
        {100, 50, WindowArea::TopLeft}, {300, 54, WindowArea::Top},
        {300, 498, WindowArea::Bottom}, {100, 501, WindowArea::BottomLeft},
        {300, 300, WindowArea::Client}, {700, 300, WindowArea::Nowhere},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(skinnedHitTest(true, c.x, c.y, 100, 50, 491, 452), c.sizeable)
            << c.x << "," << c.y;
        const bool inside = c.x < 591 && c.y < 502;
        EXPECT_EQ(skinnedHitTest(false, c.x, c.y, 100, 50, 491, 452),
                  inside ? WindowArea::Client : WindowArea::Nowhere);
    }
    // Left of and above the primary monitor: the same bands.
    EXPECT_EQ(skinnedHitTest(true, -1196, -400, -1200, -400, 491, 452), WindowArea::TopLeft);
    EXPECT_EQ(skinnedHitTest(true, -1195, -300, -1200, -400, 491, 452), WindowArea::Client);
}

TEST(PressMemory, DoubleClickAtTheSamePointWithinTheTime) {
    LastPress memory;
    EXPECT_FALSE(notePress(memory, true, 1000, 20, 10, 400));
    EXPECT_TRUE(notePress(memory, true, 1300, 20, 10, 400));
    EXPECT_FALSE(notePress(memory, true, 1500, 21, 10, 400)); // a pixel away
    EXPECT_FALSE(notePress(memory, true, 1900, 21, 10, 400)); // exactly the time: too late
    // Across the 32-bit wrap-around.
    EXPECT_FALSE(notePress(memory, true, 0xFFFFFF00u, 5, 5, 400));
    EXPECT_TRUE(notePress(memory, true, 0x00000010u, 5, 5, 400));
}

TEST(PressMemory, NotSizeableWindowsKeepThePointButNotTheTick) {
    LastPress memory;
    notePress(memory, true, 1000, 1, 1, 400);
    // A press in a single-border window never toggles and leaves the tick.
    EXPECT_FALSE(notePress(memory, false, 1100, 30, 30, 400));
    EXPECT_FALSE(notePress(memory, false, 1150, 30, 30, 400));
    EXPECT_EQ(memory.tick, 1000u);
    EXPECT_EQ(memory.x, 30);
    // The shared memory: a press in another (sizeable) window at the same
    // point within the time counts as the second press.
    EXPECT_TRUE(notePress(memory, true, 1200, 30, 30, 400));
}

} // namespace
} // namespace vorlane
