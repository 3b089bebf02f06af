/*
 * Matches top-level windows by exact class, and for lookup also by exact title. Both scan in the
 * given order, so the first match is the topmost window.
 */
#include "broadcast/chat_windows.hpp"

#include "base/utf16.hpp"

namespace vorlane::broadcast {

std::vector<std::string> chatTitles(const std::vector<TopLevelWindow> &windows,
                                    const std::string &windowClass) {
    std::vector<std::string> titles;
    for (const auto &window : windows)
        if (window.windowClass == windowClass)
            titles.emplace_back(utf8PrefixOfChars(window.title, kMaxTitleChars));
    return titles;
}

// Compares the full title, not the cut one that chatTitles reports. A name taken from that list
// for a title over 255 characters therefore finds no window.
std::optional<WindowId> findChatWindow(const std::vector<TopLevelWindow> &windows,
                                       const std::string &windowClass, const std::string &title) {
    for (const auto &window : windows)
        if (window.windowClass == windowClass && window.title == title)
            return window.id;
    return std::nullopt;
}

} // namespace vorlane::broadcast
