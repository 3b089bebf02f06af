// Idle memory of the whole program (the main process and every process it
// started: web processes, the network process) around the login window:
// never shown, while shown, shown and closed, and after a capture. Prints
// RSS and PSS sums from /proc/PID/smaps_rollup; run on a display (the test
// command's virtual one does).
#include "tests/support/child_process.hpp"
#include "tests/support/page_server.hpp"
#include "tests/support/process_tree.hpp"
#include "tests/support/temp_env.hpp"
#include "tests/support/x11_probe.hpp"
#include "tools/platform_emulator/login_emulator.hpp"
#include "tools/platform_emulator/platform_emulator.hpp"

#include "channel/command_table.hpp"
#include "channel/message_port.hpp"

#include <cstdio>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <thread>

using namespace vorlane;
using namespace std::chrono_literals;

namespace {

constexpr auto kSettle = 8s; // web processes end and memory settles

// Sums the Rss and Pss lines, in kB, of every process in the tree under root, and counts the
// processes by name.
void measure(const char *when, pid_t root) {
    long rss = 0, pss = 0;
    std::map<std::string, int> kinds;
    for (pid_t pid : test::processTree(root)) {
        std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
        for (std::string line; std::getline(rollup, line);) {
            std::istringstream fields(line);
            std::string key;
            long kib = 0;
            // A line whose second field is not a number is skipped. Other keys, such as the Pss
            // breakdowns, are read but not added.
            if (!(fields >> key >> kib))
                continue; // the header line
            if (key == "Rss:")
                rss += kib;
            else if (key == "Pss:")
                pss += kib;
        }
        ++kinds[test::processName(pid)];
    }
    std::string processes;
    // std::map orders the kinds by name, so the listing reads the same from one measurement to the
    // next.
    for (const auto &[kind, count] : kinds)
        processes += " " + kind + "x" + std::to_string(count);
    std::printf("%-22s RSS %7.1f MiB  PSS %7.1f MiB  processes:%s\n", when, rss / 1024.0,
                pss / 1024.0, processes.c_str());
    // Flushed so each line appears at once while the bench goes on waiting.
    std::fflush(stdout);
}

} // namespace

int main() {
    test::TempEnv env;
    auto mailbox = Mailbox::open();
    emulator::PlatformEmulator api("127.0.0.3");
    emulator::LoginEmulator login(api, "127.0.0.4");
    test::PageServer site("127.0.0.2", TEST_PAGES_DIR, &*mailbox);
    setenv("VORLANE_SITE_URL", site.origin().c_str(), 1);
    setenv("VORLANE_API_URL", api.origin().c_str(), 1);
    setenv("VORLANE_HOME_URL", api.origin().c_str(), 1);
    setenv("VORLANE_LOGIN_URL", login.origin().c_str(), 1);
    test::ChildProcess app({test::binDir() + "/Vorlane"});
    if (site.waitResult("login").is_null()) {
        std::fprintf(stderr, "login memory: the program's page never loaded\n");
        return 1;
    }
    test::X11Probe x11;
    // Runs the page call on its own thread, since the call only returns once the login window has
    // ended; the future holds the page's answer.
    const auto show = [&] {
        return std::async(std::launch::async,
                          [&] { return site.evalInPage("return TApp.hShowTkLogin();", 90s); });
    };
    // Waits up to 20 s for a window of the program with that title, and gives 0 when none appears.
    const auto loginWindow = [&] {
        std::optional<unsigned long> found;
        test::eventually(
            [&] { return (found = x11.findByTitle("淘宝帐号登陆", app.pid())).has_value(); }, 20s);
        return found.value_or(0);
    };

    // The first figure is taken before the window has ever been shown.
    std::this_thread::sleep_for(kSettle);
    measure("never shown", app.pid());

    auto closed = show();
    const unsigned long window = loginWindow();
    // The login emulator's count of forms served tells when the sign-in form has loaded; the count
    // reaches 2 on the second showing.
    test::eventually([&] { return login.formsShown() == 1; }, 30s);
    std::this_thread::sleep_for(kSettle);
    measure("shown (sign-in form)", app.pid());
    const auto where = x11.geometry(window);
    // A click at a fixed offset from the window's top-left corner. After it, the bench expects the
    // page call to return 2 within 20 s and fails otherwise.
    x11.press(where.x + 470, where.y + 12);
    x11.release();
    if (closed.wait_for(20s) != std::future_status::ready || closed.get() != 2) {
        std::fprintf(stderr, "login memory: the window did not close\n");
        return 1;
    }
    std::this_thread::sleep_for(kSettle);
    measure("shown and closed", app.pid());

    auto signedIn = show();
    const unsigned long again = loginWindow();
    test::eventually([&] { return login.formsShown() == 2; }, 30s);
    // A short pause after the form is served, before typing into the second window.
    std::this_thread::sleep_for(500ms);
    x11.type(again, "demo\tsecret\n");
    // A captured sign-in is recognised by the page call returning 1.
    if (signedIn.wait_for(60s) != std::future_status::ready || signedIn.get() != 1) {
        std::fprintf(stderr, "login memory: the sign-in was not captured\n");
        return 1;
    }
    std::this_thread::sleep_for(kSettle);
    measure("after a capture", app.pid());

    // Ends the program and waits up to 20 s for it; its exit status is not checked.
    sendMessage(static_cast<uint32_t>(app.pid()), command::ExitApp);
    app.waitFor(20s);
    return 0;
}
