#pragma once
#include <string>
#include <vector>

namespace vorlane {
class MainWindow;
}

namespace vorlane::test {

// A test host's start: the pages named on its command line are opened in
// place of the start pages.
void openPagesAtStart(MainWindow &main, std::vector<std::string> pages);

} // namespace vorlane::test
