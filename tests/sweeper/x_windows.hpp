#pragma once

#include <string>
#include <vector>

namespace vorlane::sweeper::test {

// Ids of the mapped windows of the program class "sweeper" whose title is exactly `title`.
std::vector<std::string> sweeperWindowsTitled(const std::string &title);

// Presses Return in `window`, as a user confirming a message box.
void pressReturnIn(const std::string &window);

} // namespace vorlane::sweeper::test
