/*
 * Waits that keep the default GLib main context serving its sources, checking the condition
 * between non-blocking iterations.
 */
#include "tests/support/eventually.hpp"

#include <glib.h>

namespace vorlane::test {

bool eventuallyPumped(const std::function<bool()> &condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Dispatches at most one ready source without blocking; when none was ready, it sleeps 1
        // ms so the loop does not spin.
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(1000);
    }
    return true;
}

void pumpFor(std::chrono::milliseconds time) {
    // The condition never holds, so this always runs for the whole time.
    eventuallyPumped([] { return false; }, time);
}

} // namespace vorlane::test
