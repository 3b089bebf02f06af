// Following short and click links to their item, against a loopback host
// that redirects the way the real short-link hosts do.
#include "platform/short_link_resolver.hpp"
#include "tests/support/eventually.hpp"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>

namespace vorlane {
namespace {

using namespace std::chrono_literals;

// User agent passed to every resolve in these tests, both direct and through the cache.
constexpr const char *kAgent = "Mozilla/5.0 (test) Vorlane/1";

struct ShortLinks : ::testing::Test {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Counted on the server's threads and read by the test, hence atomic. requests counts every
    // request that arrives; cookies counts those that carried a Cookie header.
    std::atomic<int> requests{0};
    std::atomic<int> cookies{0};
    DealHosts hosts;

    void SetUp() override {
        // Loopback is listed as an item domain, so /item.htm?id= there ends a chain, and as a
        // short host, so /s/ links there are followed; shortDomains is cleared.
        hosts.itemDomains = {"127.0.0.1"};
        hosts.shortDomains = {};
        hosts.shortHosts = {"127.0.0.1"};
        // Returning Unhandled lets every request go on to its route after it has been counted.
        server.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &) {
            ++requests;
            if (req.has_header("Cookie"))
                ++cookies;
            return httplib::Server::HandlerResponse::Unhandled;
        });
        // Each /s/chain/N redirects to N-1, and /s/chain/0 redirects to the item page, so N+1
        // redirects in all. For example, /s/chain/3 goes 3, 2, 1, 0, item: four hops.
        server.Get(R"(/s/chain/(\d+))", [](const httplib::Request &req, httplib::Response &res) {
            const int left = std::stoi(req.matches[1]);
            res.set_redirect(left > 0 ? "/s/chain/" + std::to_string(left - 1)
                                      : "/item.htm?spm=a.b&id=612345678901&ali_trackid=x");
        });
        server.Get("/item.htm",
                   [](const auto &, auto &res) { res.set_content("item", "text/html"); });
        // Redirects to itself forever, so only the redirect limit ends it.
        server.Get("/s/loop", [](const auto &, auto &res) { res.set_redirect("/s/loop"); });
        server.Get("/s/away", [this](const auto &, auto &res) {
            res.set_redirect("http://127.0.0.2:" + std::to_string(port) + "/item.htm?id=1");
        });
        // Answers only after 1500 ms, longer than the test's time bound, so the resolver must give
        // up on its own deadline.
        server.Get("/s/slow", [](const auto &, auto &res) {
            std::this_thread::sleep_for(1500ms);
            res.set_content("late", "text/html");
        });
        // An item id that appears only after 1 MiB of padding, so finding it would mean reading
        // past the size allowance.
        server.Get("/s/huge", [](const auto &, auto &res) {
            res.set_content(std::string(1 << 20, 'x') + "itemId:612345678901", "text/html");
        });
        // The item address sits inside a script with escaped slashes and in the /i<id>.htm form,
        // so the resolver must unescape the page to find it.
        server.Get("/s/page", [this](const auto &, auto &res) {
            res.set_content("<script>var url = 'https:\\/\\/127.0.0.1:" + std::to_string(port) +
                                "\\/i612345678901.htm?x=1';</script>",
                            "text/html");
        });
        server.Get("/s/field", [](const auto &, auto &res) {
            res.set_content(R"({"data":{"itemId":"612345678901"}})", "application/json");
        });
        // A page with no item id, only bare http fragments, which must end as a failure rather
        // than be followed.
        server.Get("/s/dead", [](const auto &, auto &res) {
            res.set_content("<html>链接已失效 http http://</html>", "text/html");
        });
        // Bound before listening, so the port is known to the routes and to at() before any
        // request arrives.
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        // listen_after_bind blocks until stop() is called, so it runs on its own thread.
        thread = std::thread([this] { server.listen_after_bind(); });
        // Stopping a server that has not started listening would never end.
        ASSERT_TRUE(test::eventually([this] { return server.is_running(); }, 10s));
    }
    // stop() makes listen_after_bind return, after which the thread can be joined.
    void TearDown() override {
        server.stop();
        if (thread.joinable())
            thread.join();
    }
    std::string at(const std::string &path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    // Resolves a path on this server using the fixture's loopback-friendly hosts.
    ResolveOutcome resolve(const std::string &path, ResolveLimits limits = {}) {
        return resolveShortLink(at(path), kAgent, hosts, limits);
    }
};

// Gives either the item id or the failure reason behind a prefix, so a mismatch prints the reason.
std::string idOf(const ResolveOutcome &outcome) {
    const auto *link = std::get_if<ResolvedLink>(&outcome);
    return link ? link->itemId : "failed: " + std::get<ResolveFailure>(outcome).reason;
}

// cookies staying 0 shows that no request in these chains carried a Cookie header.
TEST_F(ShortLinks, RedirectsAndLandingPagesGiveTheItem) {
    EXPECT_EQ(idOf(resolve("/s/chain/3")), "612345678901");
    EXPECT_EQ(std::get<ResolvedLink>(resolve("/s/chain/3")).hops, 4);
    EXPECT_EQ(idOf(resolve("/s/page")), "612345678901");
    EXPECT_EQ(idOf(resolve("/s/field")), "612345678901");
    EXPECT_EQ(cookies.load(), 0);
}

TEST_F(ShortLinks, EveryWayOutEndsWithAReason) {
    const struct {
        const char *path;
        const char *reason;
    } cases[] = {
        {"/s/chain/8", "短链接跳转次数过多"}, // 9 redirects: one past the limit
        {"/s/loop", "短链接跳转次数过多"},
        {"/s/away", "短链接跳到了淘宝以外的网站，已停止"},
        {"/s/huge", "短链接的落地页过大，无法读取"},
        {"/s/dead", "短链接没有指向商品（可能已失效）"},
    };
    // Each failure case must end with its own reason; a mismatch is reported with the case's path.
    for (const auto &c : cases)
        EXPECT_EQ(idOf(resolve(c.path)), std::string("failed: ") + c.reason) << c.path;
    EXPECT_EQ(idOf(resolve("/s/chain/7")), "612345678901"); // 8 redirects are fine
}

// total bounds the whole resolve. With 300 ms against a 1500 ms answer, finishing under 1400 ms
// proves the resolver stopped before the server replied.
TEST_F(ShortLinks, ASlowHostTimesOut) {
    ResolveLimits quick;
    quick.total = 300ms;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(idOf(resolve("/s/slow", quick)), "failed: 短链接解析超时");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1400ms);
}

// Links outside the built-in hosts are refused before any request is made. The second link names a
// known host only as userinfo before the @; its real host is 127.0.0.1.
TEST_F(ShortLinks, OnlyDealHostsAreFollowed) {
    DealHosts real; // the built-in hosts: a loopback address is none of them
    EXPECT_EQ(idOf(resolveShortLink(at("/s/chain/0"), kAgent, real)),
              "failed: 不是淘宝或天猫的链接");
    EXPECT_EQ(idOf(resolveShortLink("https://item.taobao.com@127.0.0.1/s/page", kAgent, real)),
              "failed: 不是淘宝或天猫的链接");
    EXPECT_EQ(requests.load(), 0);
    // An item address needs no request at all.
    EXPECT_EQ(idOf(resolveShortLink("detail.tmall.com/item.htm?id=598765432101", kAgent, real)),
              "598765432101");
}

// A success is served from the cache on the second call and adds no requests. /s/dead is fetched
// once per call, so two failed calls add exactly two.
TEST_F(ShortLinks, TheSessionCacheFollowsALinkOnce) {
    ShortLinkCache cache;
    EXPECT_EQ(idOf(cache.resolve(at("/s/chain/1"), kAgent, hosts)), "612345678901");
    const int after = requests.load();
    EXPECT_EQ(idOf(cache.resolve(at("/s/chain/1"), kAgent, hosts)), "612345678901");
    EXPECT_EQ(requests.load(), after);
    // Failures are not kept: a link that failed once is tried again.
    cache.resolve(at("/s/dead"), kAgent, hosts);
    cache.resolve(at("/s/dead"), kAgent, hosts);
    EXPECT_EQ(requests.load(), after + 2);
}

// The default hosts accept the several item address forms and decode &amp; in the query. They
// reject look-alike hosts, other paths, non-digit ids and an ftp scheme; value_or turns no id into
// an empty string.
TEST(DealHostRules, ItemAddressesAndLookAlikes) {
    const DealHosts hosts;
    const struct {
        const char *url;
        const char *id; // "" for none
    } cases[] = {
        {"https://item.taobao.com/item.htm?id=623456789012", "623456789012"},
        {"https://detail.tmall.com/item.htm?spm=a&id=598765432101&x=1", "598765432101"},
        {"https://detail.m.tmall.com/item.htm?id=598765432101", "598765432101"},
        {"https://h5.m.taobao.com/awp/core/detail.htm?id=612345678901", "612345678901"},
        {"https://a.m.taobao.com/i612345678901.htm", "612345678901"},
        {"https://world.taobao.com/item/612345678901.htm", "612345678901"},
        {"https://item.taobao.com/item.htm?spm=x&amp;id=623456789012", "623456789012"},
        {"https://item.taobao.com.example.net/item.htm?id=623456789012", ""},
        {"https://eviltaobao.com/item.htm?id=623456789012", ""},
        {"https://item.taobao.com/list.htm?id=623456789012", ""},
        {"https://item.taobao.com/item.htm?id=12ab", ""},
        {"ftp://item.taobao.com/item.htm?id=623456789012", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(itemIdInAddress(c.url, hosts).value_or(""), c.id) << c.url;
    // Short-link hosts match as whole names, not as the start of a longer domain.
    EXPECT_TRUE(hosts.isShortLink("m.tb.cn"));
    EXPECT_TRUE(hosts.isShortLink("s.click.taobao.com"));
    EXPECT_FALSE(hosts.isShortLink("tb.cn.example.net"));
}

} // namespace
} // namespace vorlane
