/*
 * Checks the readers behind the deal commands without a running program. readResolveRequest and
 * readCancelRequest each return a variant that holds either the parsed request or, for a refusal,
 * something else (for cancel, an error string). extraDealHosts combines an optional environment
 * list with a hosts.ini found in a config folder. The host test makes that folder with g_mkdtemp
 * and removes hosts.ini before g_rmdir, since the folder must be empty to go.
 */
#include "platform/deal_commands.hpp"
#include "platform/deal_settings.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <glib.h>
#include <glib/gstdio.h>

namespace vorlane {
namespace {

TEST(DealCommandArguments, ResolveAcceptsOnlyTheDocumentedShape) {
    // One byte over kMaxLinkBytes: the shortest link the reader must refuse.
    const std::string longLink(kMaxLinkBytes + 1, 'a');
    std::string tooMany = R"({"request":1,"links":[)";
    // i runs from 0 through kMaxResolveLinks, giving one link more than the cap. The comma goes
    // before every link but the first, so the array stays valid JSON and only the count is at
    // fault.
    for (std::size_t i = 0; i <= kMaxResolveLinks; ++i)
        tooMany += std::string(i ? "," : "") + "\"m.tb.cn/h.a\"";
    tooMany += "]}";
    // 300 nested empty arrays: well-formed JSON whose only fault is its depth.
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    // The refusals cover a request of 0, of 2147483648 (one past the int32 range), a fraction or a
    // quoted number, empty, non-array or non-string links, an empty or overlong link, a top-level
    // array, trailing text, depth, and a link text of kMaxResolveText characters that, with its
    // wrapper, runs past that limit.
    const struct {
        std::string text;
        bool ok;
    } cases[] = {
        {R"({"request":7,"links":["https://m.tb.cn/h.abc","e22a.com/x"]})", true},
        {R"({"request":0,"links":["m.tb.cn/h.a"]})", false},
        {R"({"request":2147483648,"links":["m.tb.cn/h.a"]})", false},
        {R"({"request":1.5,"links":["m.tb.cn/h.a"]})", false},
        {R"({"request":"1","links":["m.tb.cn/h.a"]})", false},
        {R"({"request":1,"links":[]})", false},
        {R"({"request":1,"links":"m.tb.cn/h.a"})", false},
        {R"({"request":1,"links":[3]})", false},
        {R"({"request":1,"links":[""]})", false},
        {R"({"request":1,"links":[")" + longLink + R"("]})", false},
        {tooMany, false},
        {R"(["request",1])", false},
        {R"({"request":1,"links":["a"]} trailing)", false},
        {"{\"request\":1,\"links\":[" + deep + "]}", false},
        {"{\"request\":1,\"links\":[\"" + std::string(kMaxResolveText, 'x') + "\"]}", false},
    };
    for (const auto &c : cases) {
        const auto read = readResolveRequest(c.text);
        // The log shows at most 80 characters, since some of these texts run to thousands.
        EXPECT_EQ(std::holds_alternative<ResolveRequest>(read), c.ok) << c.text.substr(0, 80);
    }
    // The first case, parsed again: id 7, and both links kept in order and as written, scheme
    // included.
    const auto good = std::get<ResolveRequest>(readResolveRequest(cases[0].text));
    EXPECT_EQ(good.request, 7);
    EXPECT_EQ(good.links, (std::vector<std::string>{"https://m.tb.cn/h.abc", "e22a.com/x"}));
}

TEST(DealCommandArguments, CancelNamesOneRequest) {
    EXPECT_EQ(std::get<int64_t>(readCancelRequest(R"({"request":12})")), 12);
    // Each bad text gives the error string: empty text, a bare number, a negative id, the wrong
    // key and null.
    for (const char *bad : {"", "12", R"({"request":-1})", R"({"id":12})", R"({"request":null})"})
        EXPECT_TRUE(std::holds_alternative<std::string>(readCancelRequest(bad))) << bad;
}

TEST(DealHostSettings, EnvironmentFirstThenHostsIniAndOnlyPlainHosts) {
    char folder[] = "/tmp/deal-settings-XXXXXX";
    ASSERT_NE(g_mkdtemp(folder), nullptr);
    const std::string config = folder;
    EXPECT_TRUE(extraDealHosts(nullptr, config).empty());
    // The expected result shows entries trimmed and lowercased, with the slashed entry and the
    // trailing empty one dropped.
    std::ofstream(config + "/hosts.ini") << "[Deals]\nhosts=127.0.0.1, Emu.Example ,bad/host,\n";
    EXPECT_EQ(extraDealHosts(nullptr, config),
              (std::vector<std::string>{"127.0.0.1", "emu.example"}));
    // A non-null environment list takes the place of hosts.ini, and repeats collapse to one.
    EXPECT_EQ(extraDealHosts("localhost,localhost", config),
              (std::vector<std::string>{"localhost"}));

    // A host added here counts alongside the built-in m.tb.cn, and an item id is read from the id
    // query even when the address has a port.
    const DealHosts hosts = dealHostsWith({"127.0.0.1"});
    EXPECT_TRUE(hosts.isShortLink("127.0.0.1"));
    EXPECT_TRUE(hosts.isShortLink("m.tb.cn"));
    EXPECT_EQ(itemIdInAddress("http://127.0.0.1:8080/item.htm?id=520114201314", hosts),
              "520114201314");
    EXPECT_FALSE(DealHosts{}.isAllowed("127.0.0.1"));
    std::remove((config + "/hosts.ini").c_str());
    g_rmdir(folder);
}

} // namespace
} // namespace vorlane
