// The main program with test handlers in place of the commands that later
// parts of the product answer, and the pages named on its command line in
// place of the start pages.
#include "app/program.hpp"
#include "channel/command_table.hpp"
#include "shell/main_window.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/start_pages.hpp"

#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

using namespace vorlane;

namespace {

void addTestHandlers(MainWindow &main, std::vector<std::string> pages) {
    static std::map<uint32_t, int> received;
    test::openPagesAtStart(main, std::move(pages));
    auto &d = main.dispatcher();
    d.add(command::GetMmid, [](CommandContext &c) { c.replyText("mmid-reply"); });
    d.add(command::GetTkInfo, [](CommandContext &c) { c.replyNumber(42); });
    d.add(command::GetRpt, [](CommandContext &) { ++received[command::GetRpt]; });
    d.add(command::WMove, [](CommandContext &) { ++received[command::WMove]; });
    // Reads its argument again after a nested wait: a call from another page
    // in between must not change what this one sees.
    d.add(command::Search, [](CommandContext &c) {
        ++received[command::Search];
        if (c.argText().starts_with("slow:"))
            test::pumpFor(std::chrono::milliseconds(400));
        c.replyText("echo:" + c.argText());
    });
    d.add(command::Promotioninfo, [](CommandContext &c) {
        c.replyText(std::to_string(received[static_cast<uint32_t>(std::stoul(c.argText()))]));
    });
    d.add(command::GetCommoncampaignbyitemid, [](CommandContext &c) {
        c.argText();
        throw std::runtime_error("campaign lookup failed");
    });
    d.add(command::SendQQMsg, [&main](CommandContext &c) {
        main.pages().runScript("window.postedArg(" + nlohmann::json(c.argText()).dump() + ");");
    });
}

} // namespace

int main(int argc, char **argv) {
    std::vector<std::string> pages(argv + 1, argv + argc);
    return runProgram(argc, argv, [&pages](MainWindow &main) { addTestHandlers(main, pages); });
}
