/*
 * Keeps an append-only list of drawn controls, caption buttons first, and derives hit-testing,
 * hover, press and checked marks and release actions from it. Each control records its distances
 * from the right and bottom edges, taken from the window size current when it was added. layOut
 * uses these to move kept images, while caption buttons are restacked from the client's right
 * edge. Mark changes go through moveMark, which returns the indices whose look changed.
 */
#include "shell/skin_controls.hpp"

namespace vorlane {

namespace {

// wanted selects which CaptionIcons flag enables the button.
struct CaptionButtonSpec {
    int32_t id;
    bool CaptionIcons::*wanted; // null: always
    int32_t x, width;
};
// Where set-up puts them; the first layout moves them to the right edge.
constexpr CaptionButtonSpec kCaptionButtons[] = {
    {kHelp, &CaptionIcons::help, 300, 30},
    {kMinimize, &CaptionIcons::minimize, 300, 30},
    {kMaximize, &CaptionIcons::maximize, 350, 30},
    {kClose, nullptr, 400, 39},
};
// After layout, caption buttons sit at y 2 rather than the y 5 they get at set-up.
constexpr int32_t kCaptionTop = 2;
constexpr int32_t kCaptionRightGap = 2;

} // namespace

SkinControls::SkinControls(CaptionIcons icons, int32_t windowWidth, int32_t windowHeight)
    : windowWidth_(windowWidth), windowHeight_(windowHeight) {
    for (const auto &button : kCaptionButtons)
        if (!button.wanted || icons.*button.wanted)
            add(ControlKind::CaptionButton, button.id, button.x, 5, button.width, 19);
    // Taken before anything else can be added, so findCaptionButton searches only these first
    // entries.
    captionCount_ = count();
}

void SkinControls::setWindowSize(int32_t width, int32_t height) {
    windowWidth_ = width;
    windowHeight_ = height;
}

int32_t SkinControls::add(ControlKind kind, int32_t id, int32_t x, int32_t y, int32_t w,
                          int32_t h) {
    SkinControl control;
    control.kind = kind;
    control.id = id;
    // Distances use the window size current at add time, so setWindowSize must come before adding
    // once the size has changed. Example: window width 500 and x 420 give fromRight 80.
    control.fromRight = windowWidth_ - x;
    control.fromBottom = windowHeight_ - y;
    controls_.push_back(control);
    const int32_t index = count() - 1;
    setPosition(index, x, y, w, h);
    return index;
}

int32_t SkinControls::addModuleButton(int32_t id, const std::string &caption) {
    const int32_t index = add(ControlKind::ModuleButton, id, moduleLeft_, 24, 72, 76);
    // Advances by the width actually stored, which is 72, plus a gap of 5.
    moduleLeft_ += controls_[static_cast<size_t>(index)].width + 5;
    setCaption(index, caption);
    return index;
}

int32_t SkinControls::addText(const std::string &text, int32_t id, int32_t x, int32_t y, int32_t w,
                              int32_t h) {
    const int32_t index = add(ControlKind::Text, id, x, y, w, h);
    setCaption(index, text);
    return index;
}

void SkinControls::setPosition(int32_t index, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!valid(index))
        return;
    SkinControl &c = controls_[static_cast<size_t>(index)];
    c.x = x;
    c.y = y;
    // add always passes a non-negative size, so a new control gets its width and height here.
    if (w >= 0)
        c.width = w;
    if (h >= 0)
        c.height = h;
    // right and bottom are exclusive, matching ControlRect::contains.
    c.rect = {x, y, x + c.width, y + c.height};
}

void SkinControls::setCaption(int32_t index, const std::string &text) {
    if (valid(index))
        controls_[static_cast<size_t>(index)].caption = text;
}

int32_t SkinControls::findCaptionButton(int32_t id) const {
    for (int32_t i = 0; i < captionCount_; ++i)
        if (controls_[static_cast<size_t>(i)].id == id)
            return i;
    return -1;
}

int32_t SkinControls::controlAt(int32_t x, int32_t y) const {
    for (int32_t i = 0; i < count(); ++i)
        if (controls_[static_cast<size_t>(i)].rect.contains(x, y))
            return i;
    return -1;
}

void SkinControls::layOut(int32_t clientWidth, int32_t clientHeight) {
    int32_t right = clientWidth - kCaptionRightGap;
    // Buttons are stacked leftward from the right edge in this order. Example: client width 500
    // with all four gives close at 459, maximise 429, minimise 399, help 369.
    for (int32_t id : {kClose, kMaximize, kMinimize, kHelp}) {
        const int32_t index = findCaptionButton(id);
        if (index < 0)
            continue;
        right -= controls_[static_cast<size_t>(index)].width;
        setPosition(index, right, kCaptionTop);
    }
    for (int32_t i = 0; i < count(); ++i) {
        const SkinControl &c = controls_[static_cast<size_t>(i)];
        // Only the kept coordinate moves; the other one stays as it is.
        if (c.kind == ControlKind::ImageRightKept)
            setPosition(i, clientWidth - c.fromRight - c.width, c.y);
        else if (c.kind == ControlKind::ImageBottomKept)
            setPosition(i, c.x, clientHeight - c.fromBottom - c.height);
    }
}

std::vector<int32_t> SkinControls::moveMark(int32_t &current, bool SkinControl::*flag,
                                            int32_t index) {
    // Setting the current index again repaints nothing.
    std::vector<int32_t> repaint;
    if (index == current)
        return repaint;
    const int32_t old = current;
    current = index;
    // The old control is cleared before the new one is marked. An index of -1 only clears.
    // Example: hover 3, then setHover(5), returns {3, 5}.
    if (valid(old)) {
        controls_[static_cast<size_t>(old)].*flag = false;
        repaint.push_back(old);
    }
    if (valid(index)) {
        controls_[static_cast<size_t>(index)].*flag = true;
        repaint.push_back(index);
    }
    return repaint;
}

std::vector<int32_t> SkinControls::setHover(int32_t index) {
    return moveMark(hover_, &SkinControl::hover, index);
}

std::vector<int32_t> SkinControls::setPressed(int32_t index) {
    return moveMark(pressed_, &SkinControl::pressed, index);
}

std::vector<int32_t> SkinControls::setModuleCheck(int32_t id) {
    std::vector<int32_t> repaint;
    for (int32_t i = 0; i < count(); ++i) {
        SkinControl &c = controls_[static_cast<size_t>(i)];
        if (c.kind != ControlKind::ModuleButton)
            continue;
        // The matching button is reported even if it was already checked; others are reported only
        // when they lose the check.
        if (c.id == id) {
            c.checked = true;
            repaint.push_back(i);
        } else if (c.checked) {
            c.checked = false;
            repaint.push_back(i);
        }
    }
    return repaint;
}

SkinControls::Release SkinControls::release(int32_t x, int32_t y) {
    const int32_t index = controlAt(x, y);
    // The press mark is cleared whether or not a control lies under the point.
    Release result{setPressed(-1), std::nullopt};
    if (valid(index))
        result.up = std::pair(controls_[static_cast<size_t>(index)].id, index);
    return result;
}

ControlAction SkinControls::actionFor(int32_t id, int32_t index, bool maximized) const {
    if (!valid(index))
        return {};
    // Controls that are not caption buttons report their id unchanged.
    if (controls_[static_cast<size_t>(index)].kind != ControlKind::CaptionButton)
        return {ControlAction::Report, id, index};
    // Maximise acts as restore while the window is maximised.
    const int32_t effective = id == kMaximize && maximized ? kRestore : id;
    switch (effective) {
    case kMinimize:
        return {ControlAction::Minimize, id, index};
    case kMaximize:
        return {ControlAction::Maximize, id, index};
    case kRestore:
        return {ControlAction::Restore, id, index};
    case kClose:
        return {ControlAction::Close, id, index};
    case kHelp:
        return {ControlAction::Report, id, index};
    // An unknown caption id asks for nothing.
    default:
        return {};
    }
}

} // namespace vorlane
