/*
 * Registers a StartPages handler that opens the given pages; main is captured by reference and
 * must outlive the dispatcher's handlers.
 */
#include "tests/support/start_pages.hpp"

#include "channel/command_table.hpp"
#include "shell/main_window.hpp"

namespace vorlane::test {

void openPagesAtStart(MainWindow &main, std::vector<std::string> pages) {
    main.dispatcher().add(window_message::StartPages, [&main, pages](CommandContext &) {
        for (const auto &page : pages)
            main.pages().addPage(page);
    });
}

} // namespace vorlane::test
