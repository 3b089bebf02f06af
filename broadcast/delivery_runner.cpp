/*
 * Runs queued delivery plans one at a time. enqueue appends a plan and calls startNext, which
 * takes the next plan and runs its steps until one must wait. A pause or a focus wait hands
 * control to the timer, whose callback resumes at next_. Every path ends in finish, which reports
 * the completion script, clears the plan and starts the next. current_, next_ and target_ carry a
 * plan's state across those callbacks, and only an ActivateWindow step sets target_.
 */
#include "broadcast/delivery_runner.hpp"

#include "broadcast/chat_windows.hpp"

namespace vorlane::broadcast {

DeliveryRunner::DeliveryRunner(ChatDesktop &desktop, DeliveryTimer &timer,
                               std::function<void(const std::string &)> complete)
    : desktop_(desktop), timer_(timer), complete_(std::move(complete)) {}

void DeliveryRunner::enqueue(DeliveryPlan plan) {
    queue_.push_back(std::move(plan));
    startNext();
}

void DeliveryRunner::startNext() {
    // A plan that ends at once must not start the next one from inside this
    // loop's call: one loop, no recursion however long the queue.
    if (starting_)
        return;
    starting_ = true;
    // When a plan ends without waiting, finish clears current_ at once and the loop takes the next
    // plan. A plan that waits leaves current_ set, so the loop stops until its timer fires.
    while (!current_ && !queue_.empty()) {
        current_ = std::move(queue_.front());
        queue_.pop_front();
        next_ = 0;
        // A target left from the previous plan must not carry over. A plan whose click or key
        // comes before any activation therefore ends with no-window.
        target_.reset();
        runSteps();
    }
    starting_ = false;
}

void DeliveryRunner::runSteps() {
    while (current_) {
        if (next_ == current_->steps.size()) {
            finish(std::nullopt);
            return;
        }
        // A copy, so the step stays valid even if finish resets current_ and frees the vector
        // while the step runs.
        const DeliveryStep step = current_->steps[next_++];
        if (!runStep(step))
            return;
    }
}

bool DeliveryRunner::runStep(const DeliveryStep &step) {
    if (const auto *open = std::get_if<OpenShortcut>(&step)) {
        if (open->path.empty() || !desktop_.openShortcut(open->path)) {
            finish(DeliveryFailure::NoShortcut);
            return false;
        }
        return true;
    }
    if (const auto *pause = std::get_if<Pause>(&step)) {
        // The callback resumes at next_, which already points past this pause.
        timer_.after(pause->ms, [this] { runSteps(); });
        return false;
    }
    if (const auto *activation = std::get_if<ActivateWindow>(&step))
        return activate(*activation);
    // Only clicks and key presses reach this check. With no target yet the plan ends with
    // no-window; with a target that lacks the focus it ends with not-focused.
    if (!targetFocused()) {
        finish(target_ ? DeliveryFailure::NotFocused : DeliveryFailure::NoWindow);
        return false;
    }
    if (const auto *click = std::get_if<ClickInWindow>(&step)) {
        const auto rect = desktop_.windowRect(*target_);
        if (!rect) {
            finish(DeliveryFailure::NoWindow);
            return false;
        }
        // For example, a rect at x=100, y=200 with height 600 gives a click at (110, 755).
        const int x = rect->x + click->fromLeft, y = rect->y + rect->height - click->fromBottom;
        // A window above the target there (one kept on top) would take the
        // click, and the keys after it would go to the wrong chat.
        if (!desktop_.clickReaches(*target_, x, y)) {
            finish(DeliveryFailure::Covered);
            return false;
        }
        desktop_.clickAt(x, y);
        return true;
    }
    desktop_.press(std::get<PressKey>(step).key);
    return true;
}

bool DeliveryRunner::activate(const ActivateWindow &step) {
    target_ = findChatWindow(desktop_.topLevelWindows(), step.windowClass, step.title);
    if (!target_) {
        finish(DeliveryFailure::NoWindow);
        return false;
    }
    desktop_.activate(*target_);
    if (targetFocused())
        return true;
    // Polls every 50 ms. The call that sees waited reach 1000 is the 20th poll, and it ends the
    // plan as not-focused.
    timer_.after(kFocusPollMs, [this] { waitForFocus(kFocusPollMs); });
    return false;
}

void DeliveryRunner::waitForFocus(unsigned waited) {
    if (targetFocused()) {
        runSteps();
    } else if (waited >= kFocusWaitMs) {
        finish(DeliveryFailure::NotFocused);
    } else {
        timer_.after(kFocusPollMs, [this, waited] { waitForFocus(waited + kFocusPollMs); });
    }
}

bool DeliveryRunner::targetFocused() {
    return target_ && desktop_.hasFocus(*target_);
}

void DeliveryRunner::finish(std::optional<DeliveryFailure> failure) {
    // The script is built before the reset, because it reads current_'s completion name.
    const std::string script = completionScript(current_->completion, failure);
    current_.reset();
    // The completion runs with current_ already cleared, so an enqueue made inside it is not held
    // back by the plan that just ended.
    complete_(script);
    // From a timer callback this resumes the queue. Inside startNext's own loop it returns at
    // once, and that loop continues instead.
    startNext();
}

} // namespace vorlane::broadcast
