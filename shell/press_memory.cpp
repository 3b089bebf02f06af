/*
 * Keeps a single process-wide LastPress and updates it on each press.
 */
#include "shell/press_memory.hpp"

namespace vorlane {

LastPress &sharedLastPress() {
    static LastPress memory;
    return memory;
}

bool notePress(LastPress &memory, bool toggles, uint32_t now, int32_t x, int32_t y,
               uint32_t doubleClickMs) {
    bool doubleClick = false;
    if (toggles) {
        // Example: stored tick 4294967291 and now 5 give a difference of 10 ms.
        doubleClick = uint32_t(now - memory.tick) < doubleClickMs && x == memory.x && y == memory.y;
        memory.tick = now;
    }
    memory.x = x;
    memory.y = y;
    return doubleClick;
}

} // namespace vorlane
