#pragma once
#include <cstdint>

namespace vorlane {

// The re-layout rule of the main window: a resize re-lays out only when more
// than 500 ms have passed since the last re-layout, on a 32-bit millisecond
// tick whose wrap-around the unsigned difference absorbs. The end of a move
// or resize re-lays out regardless.
class LayoutThrottle {
public:
    static constexpr uint32_t kIntervalMs = 500;

    bool resizeWantsLayout(uint32_t now) const { return uint32_t(now - last_) > kIntervalMs; }
    void laidOut(uint32_t now) { last_ = now; }

private:
    uint32_t last_ = 0;
};

// The tick count: a monotonic millisecond clock kept as 32 bits.
uint32_t tickCount();

} // namespace vorlane
