#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorlane {

// Kinds of drawn control, numbered as the skin's control records store them.
enum class ControlKind : uint8_t {
    Image = 0,           // plain image at a fixed position
    ImageBottomKept = 1, // plain image kept at its distance from the bottom edge
    ImageRightKept = 2,  // plain image kept at its distance from the right edge
    CaptionButton = 3,
    ModuleButton = 4, // icon over a caption band, with a checked state
    Text = 5,
};

// Identifiers of the caption buttons.
enum CaptionId : int32_t {
    kMinimize = -1,
    kMaximize = -2,
    kRestore = -3, // a maximise button while the window is maximised
    kClose = -4,
    kHelp = -5,
};

struct ControlRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool contains(int32_t x, int32_t y) const {
        return x >= left && x < right && y >= top && y < bottom;
    }
    bool operator==(const ControlRect &) const = default;
};

struct SkinControl {
    ControlKind kind = ControlKind::Image;
    int32_t id = 0;
    int32_t x = 0, y = 0;
    int32_t fromRight = 0;  // window width - x when added
    int32_t fromBottom = 0; // window height - y when added
    int32_t width = 0, height = 0;
    ControlRect rect;
    std::string caption;
    bool hover = false;
    bool pressed = false;
    bool checked = false;
};

// Which caption buttons a window has besides close, which it always has.
struct CaptionIcons {
    bool help = false;
    bool minimize = false;
    bool maximize = false;
};

// What a released control asks of its window.
struct ControlAction {
    enum Kind { None, Minimize, Maximize, Restore, Close, Report } kind = None;
    int32_t id = 0; // for Report: the identifier as released
    int32_t index = -1;
    bool operator==(const ControlAction &) const = default;
};

// The drawn controls of a skinned window, in drawing and hit-test order: the
// caption buttons first, then what the window adds. Entries are only ever
// appended, so an index stays valid. Changes of the hover and press marks
// and of the checked state answer the indices to repaint.
class SkinControls {
public:
    // The caption buttons for a window of that size (added in the order
    // help, minimise, maximise, close).
    SkinControls(CaptionIcons icons, int32_t windowWidth, int32_t windowHeight);

    const std::vector<SkinControl> &all() const { return controls_; }
    const SkinControl &at(int32_t index) const { return controls_.at(static_cast<size_t>(index)); }
    int32_t count() const { return static_cast<int32_t>(controls_.size()); }
    int32_t captionCount() const { return captionCount_; }
    bool valid(int32_t index) const { return index >= 0 && index < count(); }
    int32_t hoverIndex() const { return hover_; }
    int32_t pressedIndex() const { return pressed_; }

    // The window's current size, from which kept distances are taken.
    void setWindowSize(int32_t width, int32_t height);

    int32_t add(ControlKind kind, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h);
    // Module buttons stand in a row at y 24: x 7, 84, 161, ...
    int32_t addModuleButton(int32_t id, const std::string &caption);
    int32_t addText(const std::string &text, int32_t id, int32_t x, int32_t y, int32_t w,
                    int32_t h);
    // A negative w or h keeps the old size.
    void setPosition(int32_t index, int32_t x, int32_t y, int32_t w = -1, int32_t h = -1);
    void setCaption(int32_t index, const std::string &text);

    int32_t findCaptionButton(int32_t id) const;
    int32_t controlAt(int32_t x, int32_t y) const;

    // Places the caption buttons from the right edge and the kept controls
    // at their distances, for a client area of that size.
    void layOut(int32_t clientWidth, int32_t clientHeight);

    std::vector<int32_t> setHover(int32_t index);
    std::vector<int32_t> setPressed(int32_t index);
    // Checks the module buttons of that identifier, unchecks the others.
    std::vector<int32_t> setModuleCheck(int32_t id);

    // The control reported by a release at a point: the one under it, not
    // necessarily the one pressed. Clears the press mark.
    struct Release {
        std::vector<int32_t> repaint;
        std::optional<std::pair<int32_t, int32_t>> up; // identifier, index
    };
    Release release(int32_t x, int32_t y);
    // What the release of control `index` with identifier `id` does.
    ControlAction actionFor(int32_t id, int32_t index, bool maximized) const;

private:
    std::vector<int32_t> moveMark(int32_t &current, bool SkinControl::*flag, int32_t index);

    std::vector<SkinControl> controls_;
    int32_t captionCount_ = 0;
    int32_t windowWidth_ = 0;
    int32_t windowHeight_ = 0;
    int32_t hover_ = -1;
    int32_t pressed_ = -1;
    int32_t moduleLeft_ = 7;
};

} // namespace vorlane
