#pragma once
#include <chrono>
#include <functional>
#include <thread>

namespace vorlane::test {

// Polls a condition until it holds or the time is up; true when it held.
// Callers assert the result, so a wait that fails fails the test at once.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The same, iterating this thread's default main context meanwhile, so that
// sources on it (port servers, timers) are served while the test waits.
bool eventuallyPumped(const std::function<bool()> &condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Keeps this thread's main loop turning for a while, as a handler waiting on
// the network does.
void pumpFor(std::chrono::milliseconds time);

} // namespace vorlane::test
