// The main program with the pages named on its command line in place of the
// start pages, signed in with the login given in VORLANE_TEST_COOKIE and
// VORLANE_TEST_TOKEN, and with VORLANE_TEST_TODAY (yyyy-mm-dd) as today.
#include "app/program.hpp"
#include "channel/command_table.hpp"
#include "platform/platform_subsystem.hpp"
#include "shell/login_state.hpp"
#include "shell/main_window.hpp"
#include "shell/user_agent.hpp"
#include "tests/support/start_pages.hpp"

#include <cstdio>
#include <cstdlib>

using namespace vorlane;

namespace {

std::string variable(const char *name) {
    const char *value = std::getenv(name);
    return value ? value : "";
}

std::chrono::year_month_day fixedToday() {
    int y = 0;
    unsigned m = 0, d = 0;
    if (std::sscanf(variable("VORLANE_TEST_TODAY").c_str(), "%d-%u-%u", &y, &m, &d) != 3)
        return localToday();
    return std::chrono::year_month_day(std::chrono::year(y), std::chrono::month(m),
                                       std::chrono::day(d));
}

} // namespace

int main(int argc, char **argv) {
    std::vector<std::string> pages(argv + 1, argv + argc);
    return runProgram(argc, argv, [&pages](MainWindow &main) {
        test::openPagesAtStart(main, pages);
        main.login() = {variable("VORLANE_TEST_COOKIE"), variable("VORLANE_TEST_TOKEN")};
        addPlatformCommands(main, {main.hosts().apiUrl, userAgent(), fixedToday});
    });
}
