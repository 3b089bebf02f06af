// Two pages x 10,000 concurrent sent commands with distinct arguments, in
// rounds: replies meant for another call, and the memory of the whole
// process tree at rest after each round (growth = a leak per command).
//
//   flood_bench [COUNT_PER_PAGE] [ROUNDS]
#include "channel/command_table.hpp"
#include "channel/message_port.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/flood_run.hpp"
#include "tests/support/page_server.hpp"
#include "tests/support/process_tree.hpp"
#include "tests/support/temp_env.hpp"

#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace vorlane;
using namespace std::chrono_literals;

int main(int argc, char **argv) {
    // Sent commands per page per round, and the number of rounds; both are passed to the pages in
    // their query strings.
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    test::TempEnv env;
    auto mailbox = Mailbox::open();
    test::PageServer site("127.0.0.2", TEST_PAGES_DIR, &*mailbox);
    setenv("VORLANE_SITE_URL", site.origin().c_str(), 1);
    const std::string query = "&n=" + std::to_string(count) + "&rounds=" + std::to_string(rounds);
    test::ChildProcess host({test::binDir() + "/bridgehost",
                             site.origin() + "/flood.html?name=a" + query,
                             site.origin() + "/flood.html?name=b" + query});
    // The memory baseline is taken after a fixed wait, not on a signal from the pages.
    std::this_thread::sleep_for(5s); // both pages loaded and at rest
    const auto rest = test::treeMemory(host.pid());
    std::printf("Flood: 2 pages x %d sent commands (hSearch, distinct arguments) per round\n",
                count);
    std::printf("before:  tree RSS %7ld KB  PSS %7ld KB  (%d processes)\n", rest.rssKb, rest.pssKb,
                rest.processes);
    int failures = 0;
    for (int round = 1; round <= rounds; ++round) {
        // Each round starts only once both pages have reached the barrier; a failure here ends the
        // bench at once.
        if (!test::startFloodRound(site, round)) {
            std::fprintf(stderr, "round %d: the pages never met at the barrier\n", round);
            return 1;
        }
        long mixed = 0, answered = 0;
        double slowest = 0;
        for (const char *page : {"a", "b"}) {
            // Each page reports under its name and the round number, e.g. a-1 and b-1.
            const auto r = site.waitResult(std::string(page) + "-" + std::to_string(round), 300s);
            if (r.is_null() || r.contains("error")) {
                std::fprintf(stderr, "round %d: page %s failed: %s\n", round, page,
                             r.dump().c_str());
                return 1;
            }
            mixed += r["mixed"].get<long>();
            answered += r["answered"].get<long>();
            // The slower page's time stands for the round. The per-call figure divides it by
            // count, so 2500 ms for 10000 calls prints 250.0 us.
            slowest = std::max(slowest, r["ms"].get<double>());
        }
        // Memory is read after a pause so the process tree is at rest; growth from one round to
        // the next points at memory kept per command.
        std::this_thread::sleep_for(2s);
        const auto after = test::treeMemory(host.pid());
        std::printf("round %d: %ld answered, %ld mixed, %.0f ms (%.1f us per call per page); "
                    "tree RSS %7ld KB  PSS %7ld KB\n",
                    round, answered, mixed, slowest, slowest * 1000 / count, after.rssKb,
                    after.pssKb);
        // A round fails when any reply was mixed up or when fewer than 2 * count calls were
        // answered. The exit status is 1 if any round failed.
        failures += mixed != 0 || answered != 2L * count;
    }
    sendMessage(static_cast<uint32_t>(host.pid()), command::ExitApp);
    host.waitFor(20s);
    return failures ? 1 : 0;
}
