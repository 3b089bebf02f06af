#include "tests/sweeper/x_windows.hpp"

#include "tests/support/child_process.hpp"

#include <sstream>

namespace vorlane::sweeper::test {

using vorlane::test::captureOutput;

std::vector<std::string> sweeperWindowsTitled(const std::string &title) {
    // The class keeps other programs' windows on the shared display out.
    std::istringstream ids(
        captureOutput({"xdotool", "search", "--onlyvisible", "--classname", "^sweeper$"}));
    std::vector<std::string> windows;
    for (std::string id; ids >> id;) {
        if (captureOutput({"xdotool", "getwindowname", id}) == title + "\n")
            windows.push_back(id);
    }
    return windows;
}

void pressReturnIn(const std::string &window) {
    // Focus set directly rather than asked of the window manager, which may not
    // be ready (or there) yet; the time-out keeps a test from hanging on --sync.
    captureOutput({"timeout", "10", "xdotool", "windowfocus", "--sync", window, "key", "Return"});
}

} // namespace vorlane::sweeper::test
