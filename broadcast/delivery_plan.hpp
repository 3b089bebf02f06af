#pragma once
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vorlane::broadcast {

// Key presses of a delivery; a combination goes down and up as one step.
enum class ChatKey { CtrlV, AltS, Esc, Space };

struct OpenShortcut {
    std::string path;
};
struct Pause {
    unsigned ms;
};
// Finds the top-level window of exactly that class and title, activates it
// and waits until it holds the keyboard focus: the target of what follows.
struct ActivateWindow {
    std::string windowClass;
    std::string title;
};
// A left click at a point measured from the target's bottom-left corner.
struct ClickInWindow {
    int fromLeft;
    int fromBottom;
};
struct PressKey {
    ChatKey key;
};

using DeliveryStep = std::variant<OpenShortcut, Pause, ActivateWindow, ClickInWindow, PressKey>;

struct DeliveryPlan {
    std::vector<DeliveryStep> steps;
    std::string completion; // the page function told of the outcome
};

enum class DeliveryFailure { NoWindow, NotFocused, NoShortcut, Covered };

// A QQ group: open "<group folder>/<name>.lnk", wait for the chat window,
// paste, send, close it with Esc. A name that is not a plain file name
// gets no plan steps at all: nothing outside the group folder is opened.
DeliveryPlan qqDeliveryPlan(const std::string &groupFolder, const std::string &name,
                            const std::string &qqClass);
// A WeChat chat already open: click into its input box, paste, send.
DeliveryPlan wxDeliveryPlan(const std::string &name, const std::string &wxClass);

// "qqcomplate({"ok":true});" or with "ok":false and the reason.
std::string completionScript(const std::string &function, std::optional<DeliveryFailure> failure);

} // namespace vorlane::broadcast
