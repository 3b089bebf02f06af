// The platform commands end to end: the real main window, web processes and
// bridge under X, pages of the maker's site on loopback calling TApp, and
// the emulated platform answering.
#include "tools/platform_emulator/platform_emulator.hpp"

#include "channel/command_table.hpp"
#include "channel/message_port.hpp"
#include "platform/platform_client.hpp"
#include "shell/user_agent.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/page_server.hpp"
#include "tests/support/platform_host_pages.hpp"
#include "tests/support/temp_env.hpp"

#include <filesystem>
#include <fstream>
#include <glib.h>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace vorlane {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

std::string uriEscaped(const std::string &text) {
    gchar *escaped = g_uri_escape_string(text.c_str(), nullptr, FALSE);
    std::string out = escaped;
    g_free(escaped);
    return out;
}

std::string readFile(const fs::path &path) {
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

class PlatformEndToEnd : public test::PlatformHostPages {
protected:
    PlatformEndToEnd() : PlatformHostPages(TEST_PAGES_DIR) {}

    std::unique_ptr<test::ChildProcess> startHost(const std::string &page) {
        return PlatformHostPages::startHost(page, "2017-03-10");
    }

    void closeHost(test::ChildProcess &host) {
        EXPECT_EQ(sendMessage(static_cast<uint32_t>(host.pid()), command::ExitApp), 0);
        EXPECT_EQ(host.waitFor(std::chrono::seconds(20)), 0);
    }

    // The user's browser: a handler of http addresses that notes what it was given.
    fs::path registerOpener() {
        const fs::path opened = env.root() / "opened.txt";
        setenv("VORLANE_TEST_OPENED", opened.c_str(), 1);
        fs::create_directories(fs::path(env.dataHome()) / "applications");
        std::ofstream(fs::path(env.dataHome()) / "applications" / "vorlane-test-opener.desktop")
            << "[Desktop Entry]\nType=Application\nName=Opener\nNoDisplay=true\nExec="
            << test::binDir() << "/platform_url_opener %u\nMimeType=x-scheme-handler/http;\n";
        std::ofstream(fs::path(env.configHome()) / "mimeapps.list")
            << "[Default Applications]\nx-scheme-handler/http=vorlane-test-opener.desktop\n";
        return opened;
    }
};

TEST_F(PlatformEndToEnd, LinkCallbacksRunInThePage) {
    const std::string pid = api.withAccount([](emulator::Account &a) {
        const auto siteId = a.addSite("禾风淘客联盟").id;
        return a.pid(siteId, a.addAdzone(siteId, "禾风淘客推广位")->id);
    });
    auto host = startHost("/links.html?api=" + api.origin());
    const json r = site.waitResult("links");
    ASSERT_FALSE(r.is_null()) << "the page never reported";
    ASSERT_FALSE(r.contains("error")) << r["error"];
    EXPECT_EQ(r["status"], 1);
    EXPECT_EQ(r["post"], 1);
    EXPECT_EQ(r["hacked"], false);
    // Posted commands overlap while each waits on the network, so the
    // callbacks come in any order: look each one up by its item id.
    ASSERT_EQ(r["calls"].size(), 5u) << r["calls"].dump();
    std::map<std::string, json> calls;
    for (const json &call : r["calls"])
        calls[call["iid"].dump()] = call;
    // A JSON reply arrives as an object; the item id as a number.
    EXPECT_EQ(calls["123"]["typeofIid"], "number");
    EXPECT_NE(calls["123"]["reply"]["data"]["clickUrl"].get<std::string>().find(pid),
              std::string::npos)
        << calls["123"];
    // Outcome codes and the empty reply arrive as strings.
    EXPECT_EQ(calls["124"], json({{"iid", 124}, {"typeofIid", "number"}, {"reply", "nck"}}));
    EXPECT_EQ(calls["125"], json({{"iid", 125}, {"typeofIid", "number"}, {"reply", ""}}));
    // An item id that is not a number stays a string; a function name that
    // is not a name calls nothing; a dotted name is called.
    EXPECT_EQ(calls[json("1);hacked=true;(").dump()]["typeofIid"], "string");
    EXPECT_EQ(calls["127"]["sink"], true);
    EXPECT_EQ(api.requestsTo("/common/code/getAuctionCode.json").size(), 6u);
    closeHost(*host);
}

TEST_F(PlatformEndToEnd, EveryCommandAnswersFromAPage) {
    const fs::path opened = registerOpener();
    const std::string shellProbe = (env.root() / "shell-ran").string();
    const std::string uri = "http://open.example/?a=$(touch${IFS}" + shellProbe + ")&b=`id`;c=|x";
    api.withAccount([](emulator::Account &a) { a.addFillerAdzones(45); });
    auto host = startHost("/commands.html?api=" + api.origin() + "&token=" + api.session().token +
                          "&open=" + uriEscaped(uri));
    const json r = site.waitResult("commands");
    ASSERT_FALSE(r.is_null()) << "the page never reported";
    ASSERT_FALSE(r.contains("error")) << r["error"];

    EXPECT_EQ(r["tkBefore"], 2);
    EXPECT_EQ(r["autoCreate"], 0);
    EXPECT_EQ(r["tkAfter"], 1);
    const auto [siteId, adzoneId] = api.withAccount([](emulator::Account &a) {
        const auto &ours = a.sites().back();
        return std::pair(ours.id, ours.adzones.at(0).id);
    });
    EXPECT_EQ(r["mmid"],
              api.withAccount([&](emulator::Account &a) { return a.pid(siteId, adzoneId); }));
    EXPECT_EQ(r["post"], 1);
    EXPECT_EQ(r["link"]["iid"], 520114201314);
    EXPECT_TRUE(r["link"]["reply"]["data"].contains("taoToken")) << r["link"];
    EXPECT_EQ(r["search"]["data"]["head"]["q"], "普洱茶");

    const std::string image = r["image"];
    EXPECT_TRUE(image.ends_with(".jpg")) << image;
    EXPECT_TRUE(readFile(image).starts_with("\x89PNG")) << image;
    fs::remove(image);

    EXPECT_EQ(r["open"], 0);
    ASSERT_TRUE(test::eventually([&] { return fs::exists(opened); }, std::chrono::seconds(20)))
        << "the default handler was never started";
    EXPECT_EQ(readFile(opened), uri + "\n");
    EXPECT_FALSE(fs::exists(shellProbe)) << "the address went through a shell";

    EXPECT_EQ(r["report"]["datas"].size(), 8u);
    EXPECT_EQ(r["report"]["datas"][0]["thedate"], "2017-03-02");
    EXPECT_EQ(r["campaigns"]["data"].size(), 3u);
    EXPECT_EQ(r["apply"]["data"]["applyreason"], "想推广");
    EXPECT_EQ(r["promotion"]["data"]["memberId"], "2233445566");
    EXPECT_EQ(r["httpGet"]["data"]["otherAdzones"].size(), 2u);
    EXPECT_NE(r["httpPost"].get<std::string>().find(R"("invalidKey":"_tb_token_")"),
              std::string::npos);
    const auto posted = api.requestsTo("/pubauc/applyForCommonCampaign.json");
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1].body, R"({"k":1})");
    closeHost(*host);
}

TEST_F(PlatformEndToEnd, TheProgramInDemoModeAnswersWithoutALogin) {
    auto switches = api.switches();
    switches.anonymousIsSession = true;
    api.setSwitches(switches);
    setenv("VORLANE_SITE_URL", site.origin().c_str(), 1);
    setenv("VORLANE_API_URL", api.origin().c_str(), 1);
    test::ChildProcess program({test::binDir() + "/Vorlane"});
    const json r = site.waitResult("demo");
    ASSERT_FALSE(r.is_null()) << "the maker's login page never reported";
    ASSERT_FALSE(r.contains("error")) << r["error"];
    EXPECT_EQ(r["tkBefore"], 2);
    EXPECT_EQ(r["autoCreate"], 0);
    EXPECT_EQ(r["tkAfter"], 1);
    EXPECT_TRUE(r["mmid"].get<std::string>().starts_with("mm_")) << r["mmid"];
    EXPECT_EQ(r["search"]["data"]["head"]["q"], "茶");
    // Today's report: the emulator knows the site, yesterday is one row.
    EXPECT_TRUE(r["report"].get<std::string>().starts_with(R"({"countMap":{)")) << r["report"];
    // The platform sees the browser's agent, form posts the form component's
    // (the figures themselves are checked where the site and a form post see them).
    for (const auto &request : api.requests())
        EXPECT_EQ(request.header("User-Agent"),
                  request.method == "GET" ? userAgent() : std::string(kFormPostAgent))
            << request.path;
    closeHost(program);
}

} // namespace
} // namespace vorlane
