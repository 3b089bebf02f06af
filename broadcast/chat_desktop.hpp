#pragma once
#include "broadcast/delivery_plan.hpp"
#include "broadcast/top_level_window.hpp"

#include <optional>
#include <string>
#include <vector>

namespace vorlane::broadcast {

// What a delivery does to the desktop: X11 in the program, a recording
// fake in the tests of the delivery logic.
class ChatDesktop {
public:
    virtual ~ChatDesktop() = default;

    // Opens a file with its default handler; false when it is missing or
    // could not be opened.
    virtual bool openShortcut(const std::string &path) = 0;
    // The top-level windows, topmost first.
    virtual std::vector<TopLevelWindow> topLevelWindows() = 0;
    virtual void activate(WindowId window) = 0;
    virtual bool hasFocus(WindowId window) = 0;
    // The window's outer rectangle on the screen, frame included.
    virtual std::optional<WindowRect> windowRect(WindowId window) = 0;
    // Whether a click at this point of the screen would land in the window
    // or one of its children: false when another window covers the point.
    virtual bool clickReaches(WindowId window, int x, int y) = 0;
    virtual void clickAt(int x, int y) = 0;
    virtual void press(ChatKey key) = 0;
};

} // namespace vorlane::broadcast
