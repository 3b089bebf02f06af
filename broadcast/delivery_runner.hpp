#pragma once
#include "broadcast/chat_desktop.hpp"
#include "broadcast/delivery_plan.hpp"
#include "broadcast/delivery_timer.hpp"

#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace vorlane::broadcast {

// Runs delivery plans one after another in the order given, never two at
// once, so their keys never interleave. No click and no key goes out
// unless the target window exists and holds the keyboard focus, and no click
// unless it lands in the target; every plan
// ends with its completion script, whatever happened.
class DeliveryRunner {
public:
    // How long an activated window may take to get the keyboard focus.
    static constexpr unsigned kFocusWaitMs = 1000;
    static constexpr unsigned kFocusPollMs = 50;

    DeliveryRunner(ChatDesktop &desktop, DeliveryTimer &timer,
                   std::function<void(const std::string &script)> complete);

    void enqueue(DeliveryPlan plan);
    bool busy() const { return current_.has_value(); }

private:
    void startNext();
    void runSteps();
    // True when the runner goes on at once, false when it waits or ended.
    bool runStep(const DeliveryStep &step);
    bool activate(const ActivateWindow &step);
    void waitForFocus(unsigned waited);
    bool targetFocused();
    void finish(std::optional<DeliveryFailure> failure);

    ChatDesktop &desktop_;
    DeliveryTimer &timer_;
    std::function<void(const std::string &)> complete_;
    std::deque<DeliveryPlan> queue_;
    std::optional<DeliveryPlan> current_;
    std::size_t next_ = 0;
    std::optional<WindowId> target_;
    bool starting_ = false;
};

} // namespace vorlane::broadcast
