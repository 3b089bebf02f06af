// Campaigns, search, reports, images and the pass-through commands against
// the emulated platform, and a command handled while another one waits.
#include "tests/platform/platform_fixture.hpp"

#include "base/app_folders.hpp"
#include "platform/json_reading.hpp"
#include "platform/text_codec.hpp"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <glib.h>
#include <sstream>

namespace vorlane {
namespace {

using test::PlatformSide;
namespace fs = std::filesystem;

TEST(Queries, ReportPeriodsOnTenthOfMarch2017) {
    PlatformSide main;
    main.provisioned();
    const std::string site = main.session->provisioning().siteId;
    const struct {
        int t;
        const char *start;
        const char *end;
        int rows; // -1: the platform refuses the period
    } cases[] = {
        {1, "2017-03-09", "2017-03-09", 1},
        {7, "2017-03-02", "2017-03-09", 8},
        {15, "2017-02-22", "2017-03-09", 16},
        {30, "2017-02-08", "2017-03-09", 30},
        {3, "", "", -1},
    };
    for (const auto &c : cases) {
        main.api.clearRequests();
        const auto result = std::get<std::string>(main.call("hGetRpt", {{}, c.t}));
        const auto seen = main.api.requestsTo("/report/mediaRpt.json");
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back().query, "gcId=8&siteType=&siteId=" + site + "&startTime=" + c.start +
                                         "&endTime=" + c.end + "&pvid=&_tb_token_=" +
                                         main.login.token + "&_input_charset=utf-8")
            << c.t;
        if (c.rows < 0) {
            EXPECT_EQ(result, "") << "info.ok false gives the empty text";
            continue;
        }
        const Json report = parseLenient(result);
        EXPECT_EQ(report.size(), 2u);
        EXPECT_TRUE(report["countMap"].is_object());
        ASSERT_EQ(report["datas"].size(), static_cast<std::size_t>(c.rows)) << c.t;
        EXPECT_EQ(report["datas"].front()["thedate"], c.start);
        EXPECT_EQ(report["datas"].back()["thedate"], c.end);
    }
    main.setSwitches([](auto &s) { s.signedOut = true; });
    EXPECT_EQ(std::get<std::string>(main.call("hGetRpt", {{}, 7})), "nck");
}

TEST(Queries, CampaignApplication) {
    PlatformSide main;
    const std::string token = main.login.token;
    const std::string reply =
        main.text("hApplyforcommoncampaign", R"({"campId":"30012","keeperid":2233})");
    EXPECT_EQ(textMember(objectMember(parseLenient(reply), "data"), "status"), "审核中");
    EXPECT_EQ(main.api.requests().back().body,
              "campId=30012&keeperid=2233&applyreason=&_tb_token_=" + token);

    // The platform's refusal is a reply like any other.
    EXPECT_EQ(
        textMember(objectMember(parseLenient(main.text("hApplyforcommoncampaign", "{}")), "info"),
                   "ok"),
        "false");
    // A post that fails, or meets the sign-in redirect it does not follow: "".
    main.setSwitches([](auto &s) { s.failFormPosts = true; });
    EXPECT_EQ(main.text("hApplyforcommoncampaign", R"({"campId":"1","keeperid":"2"})"), "");
    main.setSwitches([](auto &s) { s = {}, s.signedOut = true; });
    EXPECT_EQ(main.text("hApplyforcommoncampaign", R"({"campId":"1","keeperid":"2"})"), "");
    // An argument that is not JSON ends the command without a reply.
    EXPECT_EQ(main.text("hApplyforcommoncampaign", "campId=1"), "");
    // The page gets "" even when an earlier answer is still in the mailbox,
    // which keeps it.
    main.mailbox.writeText(Slot::RetText, std::string("earlier"));
    EXPECT_EQ(main.text("hApplyforcommoncampaign", "campId=1"), "");
    EXPECT_EQ(main.mailbox.readTextUtf8(Slot::RetText), "earlier");
}

TEST(Queries, FormPostsShareNoCookies) {
    PlatformSide main;
    main.text("hApplyforcommoncampaign", R"({"campId":"1","keeperid":"2"})");
    main.text("hApplyforcommoncampaign", R"({"campId":"3","keeperid":"4"})");
    const auto seen = main.api.requestsTo("/pubauc/applyForCommonCampaign.json");
    ASSERT_EQ(seen.size(), 2u);
    // The first answer set a cookie; the second post does not carry it.
    for (const auto &post : seen)
        EXPECT_EQ(post.header("Cookie"), main.login.cookie);
}

TEST(Queries, GetQueriesPassThePlatformAnswerOn) {
    PlatformSide main;
    const std::string token = main.login.token;
    const Json campaigns = parseLenient(main.text("hGetCommoncampaignbyitemid", "520114201314"));
    EXPECT_EQ(campaigns["data"].size(), 3u);
    EXPECT_EQ(main.api.requests().back().query, "itemId=520114201314&_tb_token_=" + token);

    main.text("hPromotioninfo", "");
    EXPECT_EQ(main.api.requests().back().query, "oriMemberId=&blockId=&_tb_token_=" + token);

    // The search text travels as GBK; the platform found the item by it.
    const Json found = parseLenient(main.text("hSearch", "普洱茶 茶饼"));
    EXPECT_EQ(main.api.requests().back().query,
              "q=%C6%D5%B6%FD%B2%E8+%B2%E8%B1%FD&_tb_token_=" + token);
    EXPECT_EQ(found["data"]["head"]["q"], "普洱茶 茶饼");
    EXPECT_EQ(found["data"]["pageList"].at(0)["auctionId"], 552020202020);

    main.setSwitches([](auto &s) { s.rateLimited = true; });
    EXPECT_EQ(main.text("hSearch", "x"), "ntk");
    main.setSwitches([](auto &s) { s = {}, s.denied = true; });
    EXPECT_EQ(main.text("hPromotioninfo", "1"), "ndk");
}

TEST(Queries, HttpPassThrough) {
    PlatformSide main;
    const std::string lookup =
        main.api.origin() + "/common/adzone/newSelfAdzone2.json?_tb_token_=" + main.login.token;
    EXPECT_TRUE(parseLenient(main.text("hHttpGet", lookup))["ok"].get<bool>());
    // The data as an object is posted as its compact text, in GBK.
    const std::string apply = main.api.origin() + "/pubauc/applyForCommonCampaign.json";
    const std::string posted =
        main.text("hHttpPost", R"({"url":")" + apply + R"(","data":{"k":"淘 宝"}})");
    // A body without a content type is no form: the platform sees no token.
    EXPECT_NE(posted.find(R"("invalidKey":"_tb_token_")"), std::string::npos) << posted;
    EXPECT_EQ(main.api.requests().back().body, utf8ToGbk(R"({"k":"淘 宝"})"));
    // Without "data" nothing is posted and nothing written.
    main.mailbox.writeText(Slot::RetText, std::string("earlier"));
    const auto before = main.api.requests().size();
    EXPECT_EQ(main.text("hHttpPost", R"({"url":")" + main.api.origin() + R"(/x"})"), "");
    EXPECT_EQ(main.mailbox.readTextUtf8(Slot::RetText), "earlier");
    EXPECT_EQ(main.api.requests().size(), before);
    main.setSwitches([](auto &s) { s.signedOut = true; });
    EXPECT_EQ(main.text("hHttpGet", lookup), "nck");
}

TEST(Queries, ImagesLandInNewFilesOfTheProgramsPictureFolder) {
    PlatformSide main;
    const fs::path pictures = AppFolders::resolve()->pictures;
    const std::string url = main.api.origin() + "/images/bao/a.jpg_400x400.jpg";
    const std::string first = main.text("hGetImg", url);
    const std::string second = main.text("hGetImg", url);
    const std::string odd = main.text("hGetImg", main.api.origin() + "/images/a.b/c");
    for (const auto &path : {first, second, odd}) {
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(fs::path(path).parent_path(), pictures);
        EXPECT_EQ(fs::status(path).permissions(), fs::perms(0600));
        std::stringstream bytes;
        bytes << std::ifstream(path, std::ios::binary).rdbuf();
        EXPECT_TRUE(bytes.str().starts_with("\x89PNG")) << path;
    }
    EXPECT_NE(first, second);
    EXPECT_TRUE(fs::path(first).filename().string().ends_with(".jpg"));
    EXPECT_TRUE(fs::path(odd).filename().string().ends_with(".bc"));
    EXPECT_EQ(fs::status(pictures).permissions(), fs::perms(0700))
        << "only the program writes there";
    for (const auto &request : main.api.requests())
        EXPECT_FALSE(request.has("Cookie")) << "an image download carries no login";
    EXPECT_EQ(main.text("hGetImg", main.api.origin() + "/no-such.jpg"), "");
    for (const auto &path : {first, second, odd})
        fs::remove(path);
}

TEST(Queries, LinkRequestNeedsBothIdsAndItsOwnArgument) {
    PlatformSide main;
    // Posted commands run in order: once a marker posted last has run, the
    // link commands before it have run too.
    int markers = 0;
    main.dispatcher.add(command::SendWxMsg, [&markers](CommandContext &) { ++markers; });
    const auto postThenMark = [&](std::vector<std::string> arguments) {
        const int before = markers;
        for (const auto &argument : arguments)
            EXPECT_EQ(main.number("hToTkUrl", {argument, {}}), 1);
        main.number("hSendWxMsg", {"marker", {}});
        ASSERT_TRUE(test::eventuallyPumped([&] { return markers == before + 1; }))
            << "the marker posted after the links never ran";
    };
    postThenMark({R"({"iid":"123","fun":"onLink"})"});
    EXPECT_TRUE(main.api.requests().empty()) << "no ids yet: nothing to ask for";
    EXPECT_TRUE(main.scripts.empty());

    main.provisioned();
    postThenMark({R"( {"iid":"1","fun":"f"})", R"({"iid":"123","fun":"onLink"})", "{broken"});
    // The link comes when its exchange ends.
    ASSERT_TRUE(test::eventuallyPumped([&] { return !main.scripts.empty(); }));
    ASSERT_EQ(main.scripts.size(), 1u);
    const std::string &script = main.scripts[0];
    ASSERT_TRUE(script.starts_with("onLink(123,{") && script.ends_with("});")) << script;
    const Json reply = parseLenient(script.substr(11, script.size() - 13));
    EXPECT_NE(textMember(objectMember(reply, "data"), "clickUrl").find("pid=mm_"),
              std::string::npos)
        << script;
    EXPECT_EQ(main.api.requests().at(0).query,
              "auctionid=123&adzoneid=" + main.session->provisioning().adzoneId +
                  "&siteid=" + main.session->provisioning().siteId +
                  "&_tb_token_=" + main.login.token + "&scenes=1");
}

TEST(Queries, CommandHandledWhileAnotherWaits) {
    PlatformSide main;
    main.setSwitches([](auto &s) {
        s.delayMs = 1500;
        s.delayPath = "/items/search.json";
    });
    // Each call notes when it got its answer, seen from its own thread (the
    // loop of this one is inside the waiting handler meanwhile).
    struct Order {
        std::atomic<int> finished{0}, slow{0}, quick{0};
    };
    const auto order = std::make_shared<Order>();
    auto slow = main.callLater("hSearch", {"茶", {}}).share();
    auto slowDone = test::inThread([order, slow] {
        slow.wait();
        order->slow = ++order->finished;
    });
    // The second call starts once the first is waiting on the platform.
    const auto onceTheFirstWaits = [&main] {
        EXPECT_TRUE(
            test::eventually([&] { return !main.api.requestsTo("/items/search.json").empty(); },
                             std::chrono::seconds(10)))
            << "the first call never reached the platform";
    };
    auto quick =
        main.callLater("hGetCommoncampaignbyitemid", {"574433221100", {}}, onceTheFirstWaits)
            .share();
    auto quickDone = test::inThread([order, quick] {
        quick.wait();
        order->quick = ++order->finished;
    });
    ASSERT_TRUE(
        test::eventuallyPumped([&] { return order->finished == 2; }, std::chrono::seconds(30)))
        << "the two calls did not both finish";
    slowDone.get();
    quickDone.get();
    EXPECT_EQ(order->quick, 1) << "the second command waited for the first";
    EXPECT_EQ(order->slow, 2);
    const Json search = parseLenient(std::get<std::string>(slow.get()));
    const Json campaigns = parseLenient(std::get<std::string>(quick.get()));
    EXPECT_EQ(search["data"]["head"]["q"], "茶");
    EXPECT_EQ(campaigns["data"].size(), 3u);
    // The interrupted command wrote its reply last.
    EXPECT_EQ(main.mailbox.readTextUtf8(Slot::RetText), compactText(search));
}

} // namespace
} // namespace vorlane
