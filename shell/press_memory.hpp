#pragma once
#include <cstdint>

namespace vorlane {

// The last left-button press in any skinned window of the process: its
// tick and exact client point. Two presses at the same point within the
// double-click time make a double click, even in two different windows.
struct LastPress {
    uint32_t tick = 0;
    int32_t x = 0, y = 0;
};

// The memory every skinned window shares.
LastPress &sharedLastPress();

// Records a press. With `toggles` (sizeable windows) it answers whether this
// press completes a double click; the tick is then stored, and the point
// always. The tick difference is taken on 32 bits, so wrap-around is absorbed.
bool notePress(LastPress &memory, bool toggles, uint32_t now, int32_t x, int32_t y,
               uint32_t doubleClickMs);

} // namespace vorlane
