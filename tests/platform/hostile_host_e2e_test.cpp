// Hostile hosts end to end: the real program under X, its pages calling
// TApp, the emulated platform and broken or stalling hosts on loopback.
#include "tools/platform_emulator/platform_emulator.hpp"

#include "channel/command_table.hpp"
#include "channel/instance_guard.hpp"
#include "channel/message_port.hpp"
#include "tests/platform/hostile_host.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/page_server.hpp"
#include "tests/support/platform_host_pages.hpp"
#include "tests/support/temp_env.hpp"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class HostileHostPages : public test::PlatformHostPages {
protected:
    HostileHostPages() : PlatformHostPages(TEST_PAGES_DIR) {}
};

// Starts the page with a 1.5 s delay on the link request. The page gets its first link, then
// leaves for a foreign origin while the second is pending, and the late answer must not show up
// there.
TEST_F(HostileHostPages, ALinkReachesOnlyThePageThatAskedWhileItStaysThere) {
    test::PageServer foreign{"127.0.0.4", TEST_PAGES_DIR};
    api.withAccount([](emulator::Account &a) {
        // The site's id is used to add the ad zone under that site.
        const auto siteId = a.addSite("禾风淘客联盟").id;
        a.addAdzone(siteId, "禾风淘客推广位");
    });
    auto switches = api.switches();
    // Delays only getAuctionCode.json replies, giving the page time to navigate away before its
    // second answer arrives.
    switches.delayMs = 1500;
    switches.delayPath = "/common/code/getAuctionCode.json";
    api.setSwitches(switches);
    auto host = startHost("/asks.html?api=" + api.origin() + "&foreign=" + foreign.origin());
    const auto asked = site.waitResult("asks");
    ASSERT_FALSE(asked.is_null()) << "the page never reported";
    ASSERT_FALSE(asked.contains("error")) << asked["error"];
    EXPECT_EQ(asked["links"], nlohmann::json::array({123})) << "the page that stayed got its link";
    // The page has left for a foreign origin while its second link was asked
    // for; the answer comes and must not reach the foreign page.
    ASSERT_FALSE(foreign.waitResult("foreign", 20s).is_null()) << "the foreign page never loaded";
    // Waits until the emulator has seen exactly two link requests, so the second answer is known
    // to be on its way.
    ASSERT_TRUE(test::eventuallyPumped(
        [&] { return api.requestsTo("/common/code/getAuctionCode.json").size() == 2; }, 10s));
    // Allows 4 s for any report named "leaked". A null result means the foreign page received
    // nothing.
    const auto leaked = foreign.waitResult("leaked", 4s);
    EXPECT_TRUE(leaked.is_null()) << "the foreign page got " << leaked.dump();
    // hExitApp must be accepted, with an answer of 0, and the process must then exit with status
    // 0.
    EXPECT_EQ(sendMessage(static_cast<uint32_t>(host->pid()), command::ExitApp), 0);
    EXPECT_EQ(host->waitFor(20s), 0);
}

TEST_F(HostileHostPages, BadUtf8InAReplyDoesNotBlankItInThePage) {
    test::HostileHost broken("127.0.0.5");
    auto host = startHost("/badtext.html?bad=" + broken.origin() + "/bad-utf8");
    const auto r = site.waitResult("badtext");
    ASSERT_FALSE(r.is_null()) << "the page never reported";
    ASSERT_FALSE(r.contains("error")) << r["error"];
    // The page must receive the reply with the invalid bytes turned into U+FFFD, and not an empty
    // string.
    EXPECT_EQ(r["reply"], "{\"t\":\"a\uFFFDb\"}");
    EXPECT_EQ(sendMessage(static_cast<uint32_t>(host->pid()), command::ExitApp), 0);
    EXPECT_EQ(host->waitFor(20s), 0);
}

TEST_F(HostileHostPages, ExitEndsTheProcessWhileAHostStalls) {
    test::HostileHost stalling("127.0.0.5");
    // The stalling host holds its request for about 30 s, far longer than the 5 s allowed for the
    // exit below.
    auto host = startHost("/stall.html?stall=" + stalling.origin() + "/stall");
    ASSERT_FALSE(site.waitResult("asking").is_null()) << "the page never reported";
    // Gives the page's exchange time to reach the stalling host before the exit is sent.
    std::this_thread::sleep_for(500ms); // the exchange is under way
    const auto asked = Clock::now();
    sendMessage(static_cast<uint32_t>(host->pid()), command::ExitApp);
    // Status 0 within 5 s is required. The elapsed time is printed either way, so slow exits stay
    // visible.
    const auto status = host->waitFor(5s);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked);
    ASSERT_EQ(status, 0) << "still running " << took.count() << " ms after hExitApp";
    std::printf("exit during a stalled exchange took %lld ms\n",
                static_cast<long long>(took.count()));
    // Acquiring the instance lock succeeds only if the exited program let it go.
    EXPECT_TRUE(InstanceGuard::acquire()) << "the next start would find the lock held";
}

} // namespace
} // namespace vorlane
