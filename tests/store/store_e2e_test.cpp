// The local store through its own global in the real program: bundle pages
// get it, the maker's site does not, and the mailbox never carries it.
#include "channel/command_table.hpp"
#include "channel/mailbox.hpp"
#include "channel/message_port.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/installed_program.hpp"
#include "tests/support/page_server.hpp"
#include "tests/support/temp_env.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

// Each test gets a fresh environment, the shared mailbox and a page server bound to the site's
// address that serves STORE_PAGES_DIR. Members are built in declaration order, so the mailbox
// exists before the server is handed its address.
class StoreEndToEnd : public ::testing::Test {
protected:
    test::TempEnv env;
    Mailbox mailbox = *Mailbox::open();
    test::PageServer site{"127.0.0.2", STORE_PAGES_DIR, &mailbox};

    // The program installed beside a start page of the test's.
    std::string install() {
        return test::installWithStartPage(env.root(), STORE_PAGES_DIR "/start.html", site.origin());
    }

    // EXPECT rather than ASSERT, so the wait still runs and reports the child's exit code even
    // when the exit command's send returns nonzero.
    void stop(test::ChildProcess &app) {
        EXPECT_EQ(sendMessage(static_cast<uint32_t>(app.pid()), command::ExitApp), 0);
        EXPECT_EQ(app.waitFor(20s), 0);
    }
};

TEST_F(StoreEndToEnd, BundlePagesWorkTheStoreThroughItsGlobal) {
    // The site URL is given a port that closedLoopbackPort yields, so the maker's site cannot be
    // reached and every store result must come from the page the program was installed with.
    const std::string unreachable =
        "http://127.0.0.2:" + std::to_string(test::closedLoopbackPort(0x7F000002));
    setenv("VORLANE_SITE_URL", unreachable.c_str(), 1);
    test::ChildProcess app({install()});
    // Waiting for "loaded" first tells a page that never loaded apart from one that loaded but
    // never reported; the second assertion prints what "loaded" carried.
    const json loaded = site.waitResult("loaded", 30s);
    ASSERT_FALSE(loaded.is_null()) << "the start page never loaded";
    const json r = site.waitResult("store", 30s);
    ASSERT_FALSE(r.is_null()) << "the start page never reported: " << loaded;
    ASSERT_FALSE(r.contains("error")) << r["error"];
    // The page must see exactly the command names of kStoreCommands, in the same order.
    std::vector<std::string> names;
    for (const auto &c : kStoreCommands)
        names.emplace_back(c.name);
    EXPECT_EQ(r["typeofStore"], "object");
    EXPECT_EQ(r["typeofTApp"], "object");
    EXPECT_EQ(r["names"], names);
    EXPECT_EQ(r["wrongKind"], "undefined");
    EXPECT_EQ(r["wrongCount"], "undefined");
    EXPECT_EQ(r["missing"], "undefined");
    EXPECT_EQ(r["newRunAfterAbandon"], true);
    EXPECT_EQ(r["duplicate"], "duplicate");
    EXPECT_EQ(r["forced"], "number");
    EXPECT_EQ(r["history"], json({"skipped", "sent"}));
    EXPECT_EQ(r["deep"], "refused");
    EXPECT_EQ(r["campaignNames"], json({"晚间推送"}));
    // The store's traffic never passed through the shared mailbox.
    const std::string retText = mailbox.readTextUtf8(Slot::RetText);
    EXPECT_EQ(retText.find("delivery"), std::string::npos) << retText;
    EXPECT_EQ(mailbox.readTextUtf8(Slot::ArgText).find("晚间推送"), std::string::npos);
    // The database file is created under the environment's data home.
    EXPECT_TRUE(fs::exists(env.dataHome() + "/Vorlane/vorlane.db"));
    stop(app);
}

TEST_F(StoreEndToEnd, TheMakersSiteHasTAppButNoStore) {
    // Here the program opens the test server's own origin, which reports what the maker's site can
    // see.
    setenv("VORLANE_SITE_URL", site.origin().c_str(), 1);
    test::ChildProcess app({install()});
    EXPECT_EQ(site.waitResult("site", 30s),
              json({{"typeofTApp", "object"}, {"typeofStore", "undefined"}}));
    stop(app);
}

} // namespace
} // namespace vorlane
