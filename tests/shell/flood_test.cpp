// Two pages sending commands with distinct arguments at the same time, each
// as fast as the bridge answers: every reply belongs to its own call.
// (bench/flood_bench runs the full count and prints the memory figures.)
#include "channel/command_table.hpp"
#include "channel/message_port.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/flood_run.hpp"
#include "tests/support/page_server.hpp"
#include "tests/support/temp_env.hpp"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using namespace std::chrono_literals;

TEST(Flood, TwoPagesOfConcurrentCommandsGetNoMixedReplies) {
    constexpr int kCount = 1500;
    test::TempEnv env;
    Mailbox mailbox = *Mailbox::open();
    test::PageServer site{"127.0.0.2", TEST_PAGES_DIR, &mailbox};
    setenv("VORLANE_SITE_URL", site.origin().c_str(), 1);
    const std::string query = "&n=" + std::to_string(kCount);
    test::ChildProcess host({test::binDir() + "/bridgehost",
                             site.origin() + "/flood.html?name=a" + query,
                             site.origin() + "/flood.html?name=b" + query});
    ASSERT_TRUE(test::startFloodRound(site, 1)) << "the pages never met at the barrier";
    for (const char *page : {"a-1", "b-1"}) {
        const auto result = site.waitResult(page, 120s);
        ASSERT_FALSE(result.is_null()) << page << " never reported";
        ASSERT_FALSE(result.contains("error")) << result["error"];
        EXPECT_EQ(result["mixed"], 0) << page;
        EXPECT_EQ(result["answered"], kCount) << page;
    }
    EXPECT_EQ(sendMessage(static_cast<uint32_t>(host.pid()), command::ExitApp), 0);
    EXPECT_EQ(host.waitFor(20s), 0);
}

} // namespace
} // namespace vorlane
