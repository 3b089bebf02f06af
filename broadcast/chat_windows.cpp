#include "chat_windows.hpp"

namespace vorlane::broadcast {

std::string cutToChars(const std::string &text, std::size_t chars) {
    std::size_t end = 0;
    for (std::size_t seen = 0; end < text.size() && seen < chars; ++seen) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
    }
    return text.substr(0, end);
}

std::vector<std::string> chatTitles(const std::vector<TopLevelWindow> &windows,
                                    const std::string &windowClass) {
    std::vector<std::string> titles;
    for (const auto &window : windows)
        if (window.windowClass == windowClass)
            titles.push_back(cutToChars(window.title, kMaxTitleChars));
    return titles;
}

std::optional<WindowId> findChatWindow(const std::vector<TopLevelWindow> &windows,
                                       const std::string &windowClass, const std::string &title) {
    for (const auto &window : windows)
        if (window.windowClass == windowClass && window.title == title)
            return window.id;
    return std::nullopt;
}

} // namespace vorlane::broadcast
