// The group folder watcher as the page sees it: time from a file's creation
// to its notice running in the page of the real program, one creation at a
// time, and for a burst of creations. The page's clock is too coarse for
// this, so the time runs here until the page's report of the notice comes
// in over loopback HTTP: an upper bound that includes that report.
#include "channel/mailbox.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/page_server.hpp"
#include "tests/support/temp_env.hpp"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

using namespace vorlane;
using namespace std::chrono_literals;
using nlohmann::json;

namespace {

double nowMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void create(const std::filesystem::path &path) {
    close(open(path.c_str(), O_CREAT | O_WRONLY, 0600));
}

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(double(values.size()) * fraction))];
}

} // namespace

int main(int argc, char **argv) {
    const int creations = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int burst = argc > 2 ? std::atoi(argv[2]) : 500;
    test::TempEnv env;
    Mailbox mailbox = *Mailbox::open();
    test::PageServer site("127.0.0.2", TEST_PAGES_DIR, &mailbox);
    setenv("VORLANE_SITE_URL", site.origin().c_str(), 1);
    test::ChildProcess app({test::binDir() + "/Vorlane"});
    if (site.waitResult("login").is_null()) {
        std::fprintf(stderr, "the program's page did not come up\n");
        return 1;
    }
    const auto group = std::filesystem::path(env.dataHome()) / "Vorlane" / "Group";
    site.evalInPage(R"(
        window.burst = [];
        window.QQGroup = (action, name) => {
          if (name.startsWith('one')) { report(name, true); return; }
          burst.push(name);
          if (burst.length === )" +
                    std::to_string(burst) + R"()
            report('burst', { inOrder: burst.every((n, i) => n === 'burst' + i) });
        };
        return await until(() => document.visibilityState === 'visible');)");

    std::vector<double> latencies;
    for (int i = -20; i < creations; ++i) { // the first 20 warm up
        const std::string name = "one" + std::to_string(i + 20);
        const double created = nowMs();
        create(group / (name + ".lnk"));
        if (site.waitResult(name, 10s).is_null()) {
            std::fprintf(stderr, "no notice for %s\n", name.c_str());
            return 1;
        }
        if (i >= 0)
            latencies.push_back(nowMs() - created);
    }
    std::printf("watcher latency, creation to the page's report of its notice, %d creations one at "
                "a time:\n"
                "  median %.2f ms, p99 %.2f ms, max %.2f ms\n",
                creations, percentile(latencies, 0.5), percentile(latencies, 0.99),
                percentile(latencies, 1.0));

    const double started = nowMs();
    for (int i = 0; i < burst; ++i)
        create(group / ("burst" + std::to_string(i) + ".lnk"));
    const double created = nowMs();
    const json result = site.waitResult("burst", 60s);
    const double arrived = nowMs();
    if (result.is_null()) {
        std::fprintf(stderr, "the burst's notices did not all arrive\n");
        return 1;
    }
    std::printf("burst of %d creations: made in %.1f ms; last notice in the page %.1f ms after "
                "the first creation (%.3f ms a notice); all in order: %s\n",
                burst, created - started, arrived - started, (arrived - started) / burst,
                result["inOrder"].get<bool>() ? "yes" : "NO");
    return 0;
}
