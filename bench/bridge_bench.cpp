// Round trip of a sent bridge command measured from page script in the real
// program, next to a raw Unix-socket ping-pong between two processes.
#include "tests/support/child_process.hpp"
#include "tests/support/page_server.hpp"
#include "tests/support/temp_env.hpp"

#include "channel/command_table.hpp"
#include "channel/message_port.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace vorlane;
using Clock = std::chrono::steady_clock;

namespace {

// Median and 99th percentile of one series, in the series' own unit.
struct Figures {
    double median;
    double p99;
};

// Sorts a copy and takes the element at size/2 as the median (the upper middle for an even count).
// The p99 is the element at size*99/100, capped at the last, so 100 values give indices 50 and 99.
// Needs at least one value.
Figures summarise(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2],
            values[std::min(values.size() - 1, values.size() * 99 / 100)]};
}

// Loops because read and write may move fewer bytes than asked. Returns false on an error or at
// end of stream (n == 0), which is how the echoing child notices the parent has closed its end.
bool transfer(int fd, char *data, size_t size, bool sending) {
    size_t done = 0;
    while (done < size) {
        ssize_t n =
            sending ? write(fd, data + done, size - done) : read(fd, data + done, size - done);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Per round trip in microseconds, timed in batches like the page does.
Figures rawPingPong(size_t bytes, int batches, int perBatch) {
    int fds[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
    std::vector<char> buffer(bytes, 'x');
    const pid_t child = fork();
    // The child echoes each message back whole until a transfer fails, then leaves with _exit.
    if (child == 0) {
        close(fds[0]);
        while (transfer(fds[1], buffer.data(), bytes, false) &&
               transfer(fds[1], buffer.data(), bytes, true)) {
        }
        _exit(0);
    }
    close(fds[1]);
    std::vector<double> times;
    // The first 20 batches warm up and are not recorded. Each recorded figure is the batch time
    // divided by perBatch: 5000 us for 500 round trips gives 10 us.
    for (int b = 0; b < batches + 20; ++b) {
        const auto start = Clock::now();
        for (int i = 0; i < perBatch; ++i) {
            transfer(fds[0], buffer.data(), bytes, true);
            transfer(fds[0], buffer.data(), bytes, false);
        }
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        if (b >= 20)
            times.push_back(us / perBatch);
    }
    // Closing the parent's end makes the child's read return 0, so it exits and can be reaped.
    close(fds[0]);
    waitpid(child, nullptr, 0);
    return summarise(times);
}

std::vector<double> numbers(const nlohmann::json &list) {
    return list.get<std::vector<double>>();
}

// The ratio divides the two medians: 50 us over 10 us prints 5.00x.
void row(const char *what, Figures bridge, Figures raw) {
    std::printf("%-28s bridge median %8.1f us  p99 %8.1f us | raw median %8.1f us  p99 %8.1f us | "
                "ratio %.2fx\n",
                what, bridge.median, bridge.p99, raw.median, raw.p99, bridge.median / raw.median);
}

} // namespace

int main() {
    test::TempEnv env;
    auto mailbox = Mailbox::open();
    // The test pages' folder gives harness.js; the benchmark page comes from here.
    test::PageServer site("127.0.0.2", TEST_PAGES_DIR, &*mailbox);
    std::stringstream page;
    page << std::ifstream(BENCH_PAGES_DIR "/bench.html").rdbuf();
    site.serveText("/bench.html", page.str());
    setenv("VORLANE_SITE_URL", site.origin().c_str(), 1);
    test::ChildProcess host({test::binDir() + "/bridgehost", site.origin() + "/bench.html"});
    const auto result = site.waitResult("bench", std::chrono::seconds(120));
    // Asks the host to quit whether or not the page gave a result; a bad exit is only reported and
    // does not change the status.
    sendMessage(static_cast<uint32_t>(host.pid()), command::ExitApp);
    if (host.waitFor(std::chrono::seconds(20)) != 0)
        std::fprintf(stderr, "the bridge host did not end cleanly\n");
    // A null result means none arrived within the 120 s wait; either kind of failure ends the
    // bench with status 1.
    if (result.is_null() || result.contains("error")) {
        std::fprintf(stderr, "bridge benchmark page failed: %s\n", result.dump().c_str());
        return 1;
    }
    std::printf("Bridge round trip (hSearch, sent, text reply), per call from page script:\n");
    // The raw comparison uses payloads of matching size: 32 bytes for the short text and 100000
    // for the large one. The large one runs fewer and smaller batches.
    row("short text (3 chars)", summarise(numbers(result["small"])), rawPingPong(32, 100, 500));
    row("100000-char argument+reply", summarise(numbers(result["large"])),
        rawPingPong(100000, 40, 25));
    std::printf("large reply arrived whole: %s\n",
                result["largeReplyLength"] == 100005 ? "yes (100005 chars)" : "NO");
    return 0;
}
