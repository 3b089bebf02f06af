#pragma once
// A desktop that records what a delivery does to it, and a timer whose
// pauses pass when the test says so.
#include "broadcast/chat_desktop.hpp"
#include "broadcast/delivery_timer.hpp"

#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vorlane::broadcast::test {

class RecordingDesktop : public ChatDesktop {
public:
    std::vector<TopLevelWindow> windows;
    std::set<std::string> shortcuts; // paths that open
    bool focusFollowsActivation = true;
    WindowId focused = 0;
    WindowId atClickPoint = 0; // the window a click lands in; 0: the one asked about
    std::vector<std::string> log;

    bool openShortcut(const std::string &path) override {
        log.push_back("open " + path);
        return shortcuts.contains(path);
    }
    std::vector<TopLevelWindow> topLevelWindows() override { return windows; }
    void activate(WindowId window) override {
        log.push_back("activate " + std::to_string(window));
        if (focusFollowsActivation)
            focused = window;
    }
    bool hasFocus(WindowId window) override { return focused == window; }
    std::optional<WindowRect> windowRect(WindowId window) override {
        for (const auto &w : windows)
            if (w.id == window)
                return WindowRect{100, 200, 400, 300};
        return std::nullopt;
    }
    bool clickReaches(WindowId window, int, int) override {
        return atClickPoint == 0 || atClickPoint == window;
    }
    void clickAt(int x, int y) override {
        log.push_back("click " + std::to_string(x) + "," + std::to_string(y));
    }
    void press(ChatKey key) override {
        static const char *const names[] = {"Ctrl+V", "Alt+S", "Esc", "Space"};
        log.push_back(names[static_cast<int>(key)]);
    }
};

class ManualTimer : public DeliveryTimer {
public:
    void after(unsigned ms, std::function<void()> task) override {
        pending.emplace_back(ms, std::move(task));
    }
    // Lets the earliest pause pass; its length, or 0 when none waits.
    unsigned pass(std::vector<std::string> *log = nullptr) {
        if (pending.empty())
            return 0;
        auto [ms, task] = std::move(pending.front());
        pending.pop_front();
        if (log && ms != DeliveryRunnerPoll)
            log->push_back("pause " + std::to_string(ms));
        task();
        return ms;
    }
    static constexpr unsigned DeliveryRunnerPoll = 50;
    std::deque<std::pair<unsigned, std::function<void()>>> pending;
};

} // namespace vorlane::broadcast::test
