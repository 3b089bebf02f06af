// The script bridge end to end: the real main window and web processes under
// X, pages served from loopback, the page's view of the mailbox checked live.
#include "channel/command_table.hpp"
#include "channel/message_port.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/page_server.hpp"
#include "tests/support/temp_env.hpp"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using nlohmann::json;

class BridgeEndToEnd : public ::testing::Test {
protected:
    test::TempEnv env;
    Mailbox mailbox = *Mailbox::open();
    test::PageServer site{"127.0.0.2", TEST_PAGES_DIR, &mailbox};
    test::PageServer elsewhere{"127.0.0.3", TEST_PAGES_DIR, &mailbox};

    std::unique_ptr<test::ChildProcess> startHost(std::vector<std::string> pages) {
        // Set in this process before the launch, so the host inherits the site origin.
        setenv("VORLANE_SITE_URL", site.origin().c_str(), 1);
        std::vector<std::string> argv{test::binDir() + "/bridgehost"};
        argv.insert(argv.end(), pages.begin(), pages.end());
        // Each page URL is passed to bridgehost as its own argument.
        return std::make_unique<test::ChildProcess>(argv);
    }

    void closeHost(test::ChildProcess &host) {
        // ExitApp is addressed by the host's pid. The host must then exit with status 0 within 20
        // seconds.
        EXPECT_EQ(sendMessage(static_cast<uint32_t>(host.pid()), command::ExitApp), 0);
        EXPECT_EQ(host.waitFor(std::chrono::seconds(20)), 0);
    }
};

TEST_F(BridgeEndToEnd, ScriptContractOfTApp) {
    // A peer page, an untrusted top-level page named untrusted-top, and the bridge page, told the
    // untrusted origin through its query.
    auto host = startHost({site.origin() + "/peer.html",
                           elsewhere.origin() + "/untrusted.html?name=untrusted-top",
                           site.origin() + "/bridge.html?untrusted=" + elsewhere.origin()});
    // A null result means the page never reported, so it is checked before any key is read.
    const json r = site.waitResult("bridge");
    ASSERT_FALSE(r.is_null()) << "the bridge page never reported";
    ASSERT_FALSE(r.contains("error")) << r["error"];

    std::vector<std::string> names;
    // The page must list the command names in kCommands order.
    for (const auto &c : kCommands)
        names.emplace_back(c.name);
    const std::vector<std::string> undefined9(9, "undefined");
    const struct {
        const char *key;
        json expected;
    } cases[] = {
        {"typeofTApp", "object"},
        {"distinct", true},
        {"names", names},
        {"afterAssign", "object:function"},
        {"detached", "undefined"},
        {"detachedOnOther", "undefined"},
        {"wrongCount", "undefined"},
        {"tooFew", "undefined"},
        {"searchNumber", "undefined"},
        {"rptBad", undefined9},
        {"readRowBad", "undefined"},
        {"sentNothing", {"0", "0", "0"}},
        {"rpt", {7, "", "1"}},
        {"mmid", {"mmid-reply", "mmid-reply"}},
        {"tkInfo", {42, 42}},
        {"search", "echo:keep 禾风 \"q\" \\ \u2028 end"},
        {"readRow", {"string", 3, "keep 禾风 \"q\" \\ \u2028 end"}},
        {"readRowBadKeeps", 3},
        {"unhandled", 0},
        {"handlerThrew", {"", "echo:before", true, "mmid-reply"}},
        {"post", 1},
        {"afterPost", "echo:later"},
        {"postedSeen", "posted-arg"},
        {"argTextWhenPostedRan", "later"},
        {"noMain", {0, true, true, 1}},
        {"deadMain", {0, 0, true}},
        {"barrier", "go"},
        {"concurrent", "echo:slow:main"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(r.value(c.key, json()), c.expected) << c.key;

    const json peer = site.waitResult("peer");
    // The peer's slow call is answered while the bridge page's concurrent call runs.
    EXPECT_EQ(peer, json({{"barrier", "go"}, {"reply", "echo:slow:peer"}}));

    const json top = elsewhere.waitResult("untrusted-top");
    // The untrusted top-level page gets no TApp.
    EXPECT_EQ(top, json({{"typeofTApp", "undefined"}, {"inFrame", false}, {"parentApp", "top"}}));
    const json frame = elsewhere.waitResult("untrusted-frame");
    // The untrusted frame gets no TApp, and its access to the parent is blocked.
    EXPECT_EQ(frame,
              json({{"typeofTApp", "undefined"}, {"inFrame", true}, {"parentApp", "blocked"}}));

    // Sends ExitApp and checks the host exits cleanly.
    closeHost(*host);
}

} // namespace
} // namespace vorlane
