#pragma once
#include <string>

namespace vorlane::broadcast {

using WindowId = unsigned long;

// A top-level window of the desktop as the chat logic needs it.
struct TopLevelWindow {
    WindowId id = 0;
    std::string windowClass; // the class part of WM_CLASS
    std::string title;       // UTF-8
};

struct WindowRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WindowRect &) const = default;
};

} // namespace vorlane::broadcast
