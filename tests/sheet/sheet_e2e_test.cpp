// The three sheet commands through the real main window, file chooser and
// script bridge, from a page served on loopback.
#include "channel/command_table.hpp"
#include "channel/message_port.hpp"
#include "tests/sheet/fixtures.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/page_server.hpp"
#include "tests/support/temp_env.hpp"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using nlohmann::json;
using sheet::test::fixture;

// The host reads the picks in order, one per open: a real workbook, a cancel, a file that is not a
// workbook, then 20,000 rows. The page reports one result under "sheet", and the host is then told
// to exit.
TEST(SheetEndToEnd, OpenReadRowAndReadAllFromAPage) {
    test::TempEnv env;
    Mailbox mailbox = *Mailbox::open();
    test::PageServer site{"127.0.0.2", SHEET_PAGES, &mailbox};
    setenv("VORLANE_SITE_URL", site.origin().c_str(), 1);
    const std::string picks = fixture("standard.xlsx").string() + ";cancel;" +
                              fixture("not_a_workbook.xls").string() + ";" +
                              fixture("large_20000.xlsx").string();
    setenv("VORLANE_TEST_SHEET_PICKS", picks.c_str(), 1);
    test::ChildProcess host({test::binDir() + "/sheethost", site.origin() + "/sheet.html"});

    // The page has up to two minutes to report; a null result means it never did.
    const json r = site.waitResult("sheet", std::chrono::seconds(120));
    ASSERT_FALSE(r.is_null()) << "the sheet page never reported";
    ASSERT_FALSE(r.contains("error")) << r["error"];

    // Before any workbook is opened, the page gets an empty list and an empty string.
    EXPECT_EQ(r["before"], json({"[]", ""}));
    EXPECT_EQ(r["open"], 3);
    ASSERT_EQ(r["rows"].size(), 3u);
    EXPECT_EQ(r["rows"][1],
              R"({gid:"560000000003",name:"",pic:"C3",url:"D3",price:"99",commissionRate:"H3",)"
              R"(commission:"I3",shortUrl:"K3",taoToken:"M3",couponInfo:"P3",couponTaoToken:"T3",)"
              R"(couponShotUrl:"U3",isHeightCom:false})");
    EXPECT_EQ(r["outside"], json({"", ""}));
    EXPECT_EQ(r["allJoined"], true);
    // Parsed by the page's own script engine: escaping gives back the cell.
    EXPECT_EQ(r["names"],
              json({"夏季新款连衣裙, 包邮: 限时", "", "含\"引号\"\\反斜杠\n换行</script>"}));
    EXPECT_EQ(r["keys"], json({"gid", "name", "pic", "url", "price", "commissionRate", "commission",
                               "shortUrl", "taoToken", "couponInfo", "couponTaoToken",
                               "couponShotUrl", "isHeightCom"}));
    EXPECT_EQ(r["isHeightCom"], false);

    // A cancelled choice and an unreadable file both answer -1.
    EXPECT_EQ(r["cancel"], -1);
    EXPECT_EQ(r["afterCancel"], true);
    EXPECT_EQ(r["unreadable"], -1);
    EXPECT_EQ(r["afterUnreadable"], true);

    // Far beyond one mailbox slot, and whole.
    EXPECT_EQ(r["large"], 20000);
    // All 20,000 records arrive in one list of over a million characters, and the last one ends
    // with id 600000020001.
    EXPECT_EQ(r["largeCount"], 20000);
    EXPECT_GT(r["largeLength"].get<int64_t>(), 100000 * 10);
    EXPECT_EQ(r["largeLast"], json({"600000020001", "商品20001", true}));
    EXPECT_EQ(r["largeRow"], "600000020001");

    // The host must exit with status 0 within 20 s once it receives the exit command.
    EXPECT_EQ(sendMessage(static_cast<uint32_t>(host.pid()), command::ExitApp), 0);
    EXPECT_EQ(host.waitFor(std::chrono::seconds(20)), 0);
}

} // namespace
} // namespace vorlane
