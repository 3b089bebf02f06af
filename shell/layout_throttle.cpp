/*
 * Reads the steady clock in milliseconds, truncated to 32 bits, so it wraps about every 49.7 days.
 */
#include "shell/layout_throttle.hpp"

#include <chrono>

namespace vorlane {

uint32_t tickCount() {
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace vorlane
