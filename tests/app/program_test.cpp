// The real program: roles by parameter count, one main process per session,
// browser settings as the web server sees them, and the stop with its notice.
#include "channel/command_table.hpp"
#include "channel/message_port.hpp"
#include "channel/port_server.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/page_server.hpp"
#include "tests/support/pumped_future.hpp"
#include "tests/support/temp_env.hpp"

#include <filesystem>
#include <gtest/gtest.h>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Written out, not taken from the code: the agent the maker's site sees is
// what this checks.
constexpr const char *kUserAgent = "Mozilla/5.0 (Windows; WOW64) AppleWebKit/537.36 (KHTML, like "
                                   "Gecko) Chrome/49.0.2623.110 Vorlane/2.0.0.18";

class Program : public ::testing::Test {
protected:
    test::TempEnv env;
    Mailbox mailbox = *Mailbox::open();
    test::PageServer site{"127.0.0.2", TEST_PAGES_DIR, &mailbox};

    Program() { setenv("VORLANE_SITE_URL", site.origin().c_str(), 1); }

    std::unique_ptr<test::ChildProcess> start(std::vector<std::string> params = {}) {
        // The program path goes in front as argv[0], so params counts only what follows:
        // start({"one", "two", "three"}) gives three parameters.
        params.insert(params.begin(), test::binDir() + "/Vorlane");
        return std::make_unique<test::ChildProcess>(params);
    }
    bool isMainWindow(test::ChildProcess &p) {
        // Waits up to 20 seconds for the mailbox's main-window field to hold this child's pid.
        return test::eventually([&] { return mailbox.mainWnd() == uint32_t(p.pid()); }, 20s);
    }
    bool hasPort(pid_t pid) {
        // The port file is named "port-" followed by the pid, in the runtime folder.
        return fs::exists(env.runtimeDir() + "/port-" + std::to_string(pid));
    }
    // Sends WM_CLOSE from another thread while this one serves the peer port.
    int closeMainWindow(test::ChildProcess &p) {
        auto result = test::inThread(
            [pid = p.pid()] { return sendMessage(static_cast<uint32_t>(pid), command::ExitApp); });
        // The result is sendMessage's return value, and the tests expect 0.
        return test::pumpedResult(result, "the close message");
    }
};

TEST_F(Program, MoreThanThreeParametersIsTheSubProcessRole) {
    // Four parameters after the program name, so the child must end with 0 and leave no main
    // window and no port file.
    auto sub = start({"--type=renderer", "a", "b", "c"});
    EXPECT_EQ(sub->waitFor(10s), 0);
    EXPECT_EQ(mailbox.mainWnd(), 0u) << "a sub-process made a main window";
    EXPECT_FALSE(hasPort(sub->pid()));
}

TEST_F(Program, OneMainProcessPerSessionAndTheCloseNotice) {
    // Three parameters select the main program, which must claim the main window and open its
    // port.
    auto first = start({"one", "two", "three"});
    ASSERT_TRUE(isMainWindow(*first)) << "three parameters must start the main program";
    EXPECT_TRUE(hasPort(first->pid()));

    // The browser settings, as the maker's site sees them.
    const auto login = site.waitResult("login");
    ASSERT_FALSE(login.is_null()) << "the maker's login page never reported";
    EXPECT_EQ(login.value("typeofTApp", ""), "object");
    EXPECT_EQ(login.value("userAgent", ""), kUserAgent);
    EXPECT_EQ(login["languages"], nlohmann::json({"zh-CN"}));
    const auto headers = site.requestHeaders("/index.php/vorlane/login");
    EXPECT_EQ(headers.count("User-Agent") ? headers.at("User-Agent") : "", kUserAgent);
    EXPECT_TRUE(headers.count("Accept-Language") &&
                headers.at("Accept-Language").starts_with("zh-CN"));
    EXPECT_TRUE(fs::is_directory(env.dataHome() + "/Vorlane/Cache"));

    // A start without parameters while the first runs must end by itself with 0 and leave the
    // first as the main window.
    auto second = start();
    EXPECT_EQ(second->waitFor(10s), 0);
    EXPECT_TRUE(first->running());
    EXPECT_EQ(mailbox.mainWnd(), uint32_t(first->pid()));

    std::vector<uint32_t> notices;
    // Records each message number sent to port 31337. setPeerWnd makes that number the companion
    // in the mailbox, so the closing program reports to this server.
    auto peer = PortServer::listen(
        31337, [&](wire::Message &&m, PendingReply) { notices.push_back(m.number); });
    ASSERT_TRUE(peer);
    mailbox.setPeerWnd(31337);
    EXPECT_EQ(closeMainWindow(*first), 0);
    // Pumping while waiting lets the peer server receive the notice on this thread.
    EXPECT_TRUE(test::eventuallyPumped([&] { return !notices.empty(); }))
        << "the companion was never told of the close";
    EXPECT_EQ(notices, std::vector<uint32_t>{window_message::CloseNotice});
    EXPECT_EQ(first->waitFor(20s), 0);

    // Once the first has exited, a new start must again become the main window, so the claim is
    // given up on close.
    auto next = start();
    ASSERT_TRUE(isMainWindow(*next)) << "the next start after a close must succeed";
    EXPECT_EQ(closeMainWindow(*next), 0);
    EXPECT_EQ(next->waitFor(20s), 0);
}

} // namespace
} // namespace vorlane
