/*
 * Builds the fixed step sequences of a QQ group delivery and a WeChat chat delivery, with their
 * pause lengths and the input-box offset. It also renders the JavaScript call that reports a
 * plan's outcome to the page.
 */
#include "broadcast/delivery_plan.hpp"

namespace vorlane::broadcast {

namespace {

constexpr unsigned kShortcutOpensMs = 2000;
constexpr unsigned kPastedMs = 1500;
constexpr unsigned kSentMs = 1500;
constexpr unsigned kBroughtForwardMs = 500;
constexpr unsigned kClickedMs = 500;
// The input box of a chat window: near its bottom-left corner.
constexpr int kInputFromLeft = 10;
constexpr int kInputFromBottom = 45;

// Rejects names that would leave the folder or name the folder itself: "a/b", "..", "." and "" all
// fail.
bool isPlainFileName(const std::string &name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// NoShortcut falls through to the final return, which also serves any value outside the enum.
const char *reasonText(DeliveryFailure failure) {
    switch (failure) {
    case DeliveryFailure::NoWindow:
        return "no-window";
    case DeliveryFailure::NotFocused:
        return "not-focused";
    case DeliveryFailure::Covered:
        return "covered";
    case DeliveryFailure::NoShortcut:
        break;
    }
    return "no-shortcut";
}

} // namespace

DeliveryPlan qqDeliveryPlan(const std::string &groupFolder, const std::string &name,
                            const std::string &qqClass) {
    DeliveryPlan plan{{}, "qqcomplate"};
    // An empty path fails to open: the delivery ends with no-shortcut.
    const std::string path = isPlainFileName(name) ? groupFolder + "/" + name + ".lnk" : "";
    // Keys reach a window only after ActivateWindow has found it by exact title, the group name
    // itself, and it has the focus. If the shortcut has not brought that window up within the 2 s
    // pause, the delivery ends with no-window or not-focused.
    plan.steps = {OpenShortcut{path},       Pause{kShortcutOpensMs}, ActivateWindow{qqClass, name},
                  PressKey{ChatKey::CtrlV}, Pause{kPastedMs},        PressKey{ChatKey::AltS},
                  Pause{kSentMs},           PressKey{ChatKey::Esc}};
    return plan;
}

DeliveryPlan wxDeliveryPlan(const std::string &name, const std::string &wxClass) {
    DeliveryPlan plan{{}, "wxcomplate"};
    // This plan has no shortcut step, so the chat must already be open. The click lands 10 px
    // right of and 45 px above the window's bottom-left corner.
    plan.steps = {ActivateWindow{wxClass, name},
                  Pause{kBroughtForwardMs},
                  ClickInWindow{kInputFromLeft, kInputFromBottom},
                  PressKey{ChatKey::Space},
                  Pause{kClickedMs},
                  PressKey{ChatKey::CtrlV},
                  Pause{kPastedMs},
                  PressKey{ChatKey::AltS}};
    return plan;
}

// For example, ("wxcomplate", Covered) gives wxcomplate({"ok":false,"reason":"covered"}); the
// function name goes in as given.
std::string completionScript(const std::string &function, std::optional<DeliveryFailure> failure) {
    if (!failure)
        return function + "({\"ok\":true});";
    return function + "({\"ok\":false,\"reason\":\"" + reasonText(*failure) + "\"});";
}

} // namespace vorlane::broadcast
