// Idle memory of the real program's whole process tree (main process, web
// and network processes), started as a user starts it and left at rest on
// the maker's login page, with compositing on and off.
//
//   idle_memory_bench [SECONDS_AT_REST]
#include "channel/command_table.hpp"
#include "channel/message_port.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/page_server.hpp"
#include "tests/support/process_tree.hpp"
#include "tests/support/temp_env.hpp"

#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace vorlane;
using namespace std::chrono_literals;

namespace {

bool measure(const char *compositing, int seconds) {
    test::TempEnv env;
    auto mailbox = Mailbox::open();
    test::PageServer site("127.0.0.2", TEST_PAGES_DIR, &*mailbox);
    setenv("VORLANE_SITE_URL", site.origin().c_str(), 1);
    setenv("VORLANE_COMPOSITING", compositing, 1);
    test::ChildProcess app({test::binDir() + "/Vorlane"});
    const bool loaded = !site.waitResult("login", 60s).is_null();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const auto memory = test::treeMemory(app.pid());
    std::printf("compositing %-3s  tree RSS %7ld KB  PSS %7ld KB  (%d processes)%s\n", compositing,
                memory.rssKb, memory.pssKb, memory.processes,
                loaded ? "" : "  [login page never loaded]");
    sendMessage(static_cast<uint32_t>(app.pid()), command::ExitApp);
    app.waitFor(20s);
    unsetenv("VORLANE_COMPOSITING");
    return loaded;
}

} // namespace

int main(int argc, char **argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    std::printf("Idle memory after %d s at rest on the login page:\n", seconds);
    const bool on = measure("on", seconds);
    const bool off = measure("off", seconds);
    return on && off ? 0 : 1;
}
