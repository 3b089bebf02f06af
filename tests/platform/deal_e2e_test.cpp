// Deal messages end to end: the real program under X, a page of its own
// converting with the workbench's modules through the real bridge, the
// emulated platform answering and serving short links.
#include "tools/platform_emulator/platform_emulator.hpp"

#include "channel/command_table.hpp"
#include "channel/message_port.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/installed_program.hpp"
#include "tests/support/page_server.hpp"
#include "tests/support/temp_env.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

class DealEndToEnd : public ::testing::Test {
protected:
    test::TempEnv env;
    Mailbox mailbox = *Mailbox::open();
    emulator::PlatformEmulator api{"127.0.0.3"};
    test::PageServer site{"127.0.0.2", DEAL_PAGES_DIR, &mailbox};

    // The program installed with the test's start page beside the
    // workbench's logic and ui modules.
    std::string install() {
        std::stringstream page;
        page << std::ifstream(DEAL_PAGES_DIR "/start.html").rdbuf();
        std::string text = page.str();
        // The page must contain the 7-character {{API}} marker. Only its first occurrence is
        // replaced, with the emulator's origin, so the page calls the emulated platform.
        text.replace(text.find("{{API}}"), 7, api.origin());
        const fs::path filled = env.root() / "start.html";
        std::ofstream(filled) << text;
        // The filled page becomes the start page. The workbench's logic and ui folders are then
        // copied beside it, so the page loads the real modules rather than copies made for the
        // test.
        const std::string program = test::installWithStartPage(env.root(), filled, site.origin());
        for (const char *folder : {"logic", "ui"})
            fs::copy(fs::path(BUNDLE_DIR) / "top" / folder, env.root() / "app/skin/top" / folder,
                     fs::copy_options::recursive);
        return program;
    }
};

TEST_F(DealEndToEnd, AMessageConvertsThroughTheBridgeAndIsHeldBackUntilCleared) {
    // One site with one ad zone, named as the workbench would create them, so conversions have
    // somewhere to credit.
    api.withAccount([](emulator::Account &a) {
        const auto siteId = a.addSite("禾风淘客联盟").id;
        a.addAdzone(siteId, "禾风淘客推广位");
    });
    auto switches = api.switches();
    // Anonymous calls count as a signed-in session. The 40 ms delay applies only to paths under
    // /h.y.
    switches.anonymousIsSession = true;
    switches.delayMs = 40; // the hundred links of the cancel
    switches.delayPath = "/h.y";
    api.setSwitches(switches);
    // The program's site address is a closed loopback port, so nothing the program asks of its
    // site reaches the test's page server.
    const std::string unreachable =
        "http://127.0.0.2:" + std::to_string(test::closedLoopbackPort(0x7F000002));
    setenv("VORLANE_SITE_URL", unreachable.c_str(), 1);
    setenv("VORLANE_API_URL", api.origin().c_str(), 1);
    // Names the emulator's host as a deal host, so its short links and item addresses are
    // recognised; the page sees it again as extraHosts.
    setenv("VORLANE_DEAL_HOSTS", "127.0.0.3", 1);
    test::ChildProcess app({install()});
    // The page reports its whole run once, under the key deals; the run may take up to 90 seconds.
    const json r = site.waitResult("deals", 90s);
    ASSERT_FALSE(r.is_null()) << "the page never reported";
    ASSERT_FALSE(r.contains("error")) << r["error"];

    // The bridge exposes exactly these three commands. An argument of the wrong kind gives
    // undefined, while text that is not JSON, no links and too many links each give a non-null
    // refusal.
    EXPECT_EQ(r["names"], json({"resolve", "cancel", "hosts"}));
    EXPECT_EQ(r["wrongKind"], "undefined");
    EXPECT_FALSE(r["notJson"].is_null());
    EXPECT_FALSE(r["noLinks"].is_null());
    EXPECT_FALSE(r["tooMany"].is_null());
    EXPECT_EQ(r["cancelUnknown"], json({{"cancelled", false}}));
    EXPECT_EQ(r["tk"], 1);
    EXPECT_EQ(r["extraHosts"], json({"127.0.0.3"}));

    const std::string pid = api.withAccount([](emulator::Account &a) {
        const auto &ours = a.sites().back();
        return a.pid(ours.id, ours.adzones.at(0).id);
    });
    // Six items, in the order pasted; notes 3 to 5 below explain the token and the two failures by
    // index.
    EXPECT_EQ(r["statuses"],
              json({"converted", "converted", "converted", "token", "failed", "failed"}));
    const std::string text = r["text"];
    // The rest of the text is kept as pasted; the converted items carry the
    // user's links; the refused item and the dead short link stay as they were.
    EXPECT_TRUE(text.starts_with("🔥今日好价 <b>别转义我</b>\n① ")) << text;
    EXPECT_NE(text.find("④ ￥AbCd1234Ef￥ 复制打开"), std::string::npos) << text;
    EXPECT_NE(text.find("⑤ https://item.taobao.com/item.htm?id=600000004040"), std::string::npos);
    EXPECT_EQ(text.find("item.htm?id=520114201314"), std::string::npos) << text;
    EXPECT_EQ(text.find("/h.ab541234509876"), std::string::npos) << text;
    // Every item id in the message, including the refused one, was asked for an auction code. The
    // ids are gathered into a set, so the order of requests does not matter.
    const auto codes = api.requestsTo("/common/code/getAuctionCode.json");
    std::set<std::string> asked;
    for (const auto &request : codes)
        asked.insert(request.param("auctionid"));
    for (const char *id : {"520114201314", "530998877665", "541234509876", "600000004040"})
        EXPECT_TRUE(asked.count(id)) << id;
    EXPECT_EQ(r["notes"][3], "无法识别的淘口令");
    EXPECT_NE(r["notes"][4].get<std::string>().find("该商品不支持推广"), std::string::npos);
    EXPECT_NE(r["notes"][5].get<std::string>().find("短链接"), std::string::npos);
    EXPECT_EQ(r["heldBack"], true);
    EXPECT_EQ(r["heldWithToken"], true);
    EXPECT_EQ(r["heldAfterDrops"], true) << "the dead short link still holds it back";
    // The commission comes back as a string with two decimals.
    EXPECT_EQ(r["commission"], "12.10");
    EXPECT_EQ(r["titles"].size(), 3u) << r["titles"];

    EXPECT_EQ(r["twentyConverted"], 20);
    EXPECT_EQ(r["shortsResolved"], 20);
    // Prints the timings for a person to read; nothing here asserts on speed.
    std::printf("figures: 20-item message %d ms; 20 short links %d ms (%.1f ms each)\n",
                r["twentyItemsMs"].get<int>(), r["twentyShortsMs"].get<int>(),
                r["twentyShortsMs"].get<int>() / 20.0);

    // Fewer than 100 resolved before the stop shows that the cancel cut the delayed run short. The
    // emulator's item-page count must stay below the total the runs could ask for.
    EXPECT_EQ(r["cancelled"], true);
    EXPECT_LT(r["resolvedBeforeStop"].get<int>(), 100);
    EXPECT_EQ(r["heldAfterCancel"], true);
    EXPECT_LT(api.requestsTo("/item.htm").size(), 20u + 1u + 100u);

    // Exit goes through the command channel to the child's pid. A clean exit within 20 s is
    // expected, so a hang on shutdown fails the test.
    EXPECT_EQ(sendMessage(static_cast<uint32_t>(app.pid()), command::ExitApp), 0);
    EXPECT_EQ(app.waitFor(20s), 0);
}

// The workbench's own page with the test's steps added at its end: the
// 转链 tab worked by clicks, as a user would.
TEST_F(DealEndToEnd, TheTabConvertsAndHandsTheMessageToTheBroadcast) {
    // Same account and environment as above, but with no delay, since nothing here is cancelled.
    api.withAccount([](emulator::Account &a) {
        const auto siteId = a.addSite("禾风淘客联盟").id;
        a.addAdzone(siteId, "禾风淘客推广位");
    });
    auto switches = api.switches();
    switches.anonymousIsSession = true;
    api.setSwitches(switches);
    const std::string unreachable =
        "http://127.0.0.2:" + std::to_string(test::closedLoopbackPort(0x7F000002));
    setenv("VORLANE_SITE_URL", unreachable.c_str(), 1);
    setenv("VORLANE_API_URL", api.origin().c_str(), 1);
    setenv("VORLANE_DEAL_HOSTS", "127.0.0.3", 1);

    // The real index.html with the step script inserted just before its last </body>, so the steps
    // run after the page's own markup. The steps' {{API}} marker is filled as in install().
    std::stringstream index, steps;
    index << std::ifstream(BUNDLE_DIR "/top/index.html").rdbuf();
    steps << std::ifstream(DEAL_PAGES_DIR "/workbench_steps.html").rdbuf();
    std::string stepText = steps.str();
    stepText.replace(stepText.find("{{API}}"), 7, api.origin());
    std::string page = index.str();
    page.insert(page.rfind("</body>"), stepText);
    const fs::path filled = env.root() / "index.html";
    std::ofstream(filled) << page;
    const std::string program = test::installWithStartPage(env.root(), filled, site.origin());
    // Everything else under top is copied as it is; index.html is skipped because the filled page
    // stands in for it.
    for (const auto &entry : fs::directory_iterator(fs::path(BUNDLE_DIR) / "top"))
        if (entry.path().filename() != "index.html")
            fs::copy(entry.path(), env.root() / "app/skin/top" / entry.path().filename(),
                     fs::copy_options::recursive);
    test::ChildProcess app({program});
    const json r = site.waitResult("workbench", 90s);
    ASSERT_FALSE(r.is_null()) << "the workbench never reported";
    ASSERT_FALSE(r.contains("error")) << r["error"];

    EXPECT_EQ(r["tk"], 1);
    EXPECT_EQ(r["tabShown"], true);
    EXPECT_EQ(r["finished"], true) << r["status"];
    // One row per pasted item, in order; the row statuses match those of the first test.
    EXPECT_EQ(r["rows"], json({"converted", "converted", "token", "failed"}));
    EXPECT_EQ(r["held"], true);
    EXPECT_EQ(r["queueDisabled"], true);
    // Pasted markup shows as text and runs nothing.
    EXPECT_EQ(r["injected"], 0);
    EXPECT_EQ(r["hacked"], false);
    EXPECT_EQ(r["heldAfter"], false);
    // The pasted tag survives as text, while the token and the item id 520114201314 are gone from
    // the converted text.
    const std::string converted = r["converted"];
    EXPECT_TRUE(converted.starts_with("今日 <img src=x onerror=\"window.hacked=1\"> 好价\n"))
        << converted;
    EXPECT_EQ(converted.find("520114201314"), std::string::npos) << converted;
    EXPECT_EQ(converted.find("AbCd1234Ef"), std::string::npos) << converted;
    // The badge counts the one message handed on.
    EXPECT_EQ(r["badge"], "1");
    // The message handed on is kept in the history, found by its text.
    EXPECT_EQ(r["history"], 1);
    EXPECT_EQ(r["found"], 1);
    EXPECT_EQ(r["notFound"], 0);
    // 群发 sends the converted message as it is.
    EXPECT_NE(r["preview"].get<std::string>().find("今日 <img"), std::string::npos) << r["preview"];
    EXPECT_EQ(r["preview"].get<std::string>().find("AbCd1234Ef"), std::string::npos);
    EXPECT_EQ(r["preview"].get<std::string>().find("600000004040"), std::string::npos);

    // Exits over the command channel, as in the first test.
    EXPECT_EQ(sendMessage(static_cast<uint32_t>(app.pid()), command::ExitApp), 0);
    EXPECT_EQ(app.waitFor(20s), 0);
}

} // namespace
} // namespace vorlane
