#pragma once
#include "broadcast/top_level_window.hpp"

#include <optional>
#include <string>
#include <vector>

namespace vorlane::broadcast {

// Titles are cut at this many characters, as a 256-character buffer would.
constexpr std::size_t kMaxTitleChars = 255;

// The titles of the windows of exactly that class, in the order given
// (topmost first), each cut at kMaxTitleChars characters.
std::vector<std::string> chatTitles(const std::vector<TopLevelWindow> &windows,
                                    const std::string &windowClass);

// The topmost window of exactly that class and title.
std::optional<WindowId> findChatWindow(const std::vector<TopLevelWindow> &windows,
                                       const std::string &windowClass, const std::string &title);

} // namespace vorlane::broadcast
