#pragma once

#include <string>
#include <vector>

namespace sweeper::test {

// Ids of the mapped windows of the program class "sweeper" whose title is exactly `title`.
std::vector<std::string> sweeper_windows_titled(const std::string &title);

// Presses Return in `window`, as a user confirming a message box.
void press_return_in(const std::string &window);

} // namespace sweeper::test
